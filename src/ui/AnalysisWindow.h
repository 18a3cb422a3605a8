// The Analysis window: the last scan's alerts seen as an analyst asks about
// them. A filter bar (text, description, status class, log-time range,
// source) over a sortable table, charts of the filtered alerts (over time by
// description, top sources, descriptions), exports to HTML and CSV, and
// "Ignore this..." to hide a row's kind of alert through the allow-list file
// in the program folder.
//
// Controls carry object names (filterText, filterDescription, filterStatus,
// filterSince, filterUntil, filterSource, countLabel, AnalysisTable,
// exportHtml, exportCsv, ignoreRow, timelineChart, sourcesChart,
// descriptionsChart); tests find them so.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "report/AlertFilter.h"
#include "report/AlertTable.h"
#include "report/AllowList.h"
#include "report/Summary.h"

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace tervane::ui {

class AnalysisModel;
class UserDialogs;

// What "Ignore this..." writes: each condition that is on becomes part of
// the allow-list rule.
struct IgnoreChoice {
  std::string source, path, description;
  bool useSource = true, usePath = true, useDescription = true;
};

class AnalysisWindow : public QWidget {
  Q_OBJECT

 public:
  // programDir ends in "/" (the allow-list file Ignore.cfg lives there);
  // dialogs must outlive the window.
  AnalysisWindow(std::string programDir, UserDialogs& dialogs, QWidget* parent = nullptr);
  ~AnalysisWindow() override;

  // Replaces the alerts shown; reads the allow-list file of the program
  // folder again (a bad file is reported and then ignored). hostNames gives
  // the top sources their names.
  void SetAlerts(report::AlertTable table, report::HostNameLookup hostNames = {});

  // Reads the filter bar and shows the rows that pass; a field that does not
  // read (a time, a source) is named in the count label and left out.
  void ApplyFilter();
  void ExportHtmlClick();
  void ExportCsvClick();
  // Asks chooseIgnore which conditions of the current row to write, appends
  // the rule to the allow-list file and hides what it matches.
  void IgnoreClick();

  // The question "Ignore this..." asks; nothing returned means cancelled.
  // Default: a dialog with a check box per condition.
  std::function<std::optional<IgnoreChoice>(QWidget* parent, const IgnoreChoice& proposed)> chooseIgnore;

  AnalysisModel& Model() { return *model_; }
  const report::AlertTable& Table() const { return table_; }
  const report::Summary& CurrentSummary() const { return summary_; }
  size_t Suppressed() const { return suppressed_; }
  std::string AllowListPath() const { return programDir_ + report::kDefaultAllowListName; }

 private:
  QWidget* CreateFilterBar();
  QWidget* CreateCharts();
  void LoadAllowList();
  void UpdateCharts();
  void FillDescriptionChoice();

  std::string programDir_;
  UserDialogs& dialogs_;
  report::AlertTable table_;
  report::HostNameLookup hostNames_;
  report::AllowList allowList_;
  std::vector<uint32_t> allowed_;  // rows the allow-list leaves
  size_t suppressed_ = 0;
  report::Summary summary_;
  AnalysisModel* model_ = nullptr;
  QTimer* typing_ = nullptr;

  QLineEdit* filterText = nullptr;
  QComboBox* filterDescription = nullptr;
  QComboBox* filterStatus = nullptr;
  QLineEdit* filterSince = nullptr;
  QLineEdit* filterUntil = nullptr;
  QLineEdit* filterSource = nullptr;
  QLabel* countLabel = nullptr;
  QTableView* table = nullptr;
  QChartView* timelineChart = nullptr;
  QChartView* sourcesChart = nullptr;
  QChartView* descriptionsChart = nullptr;
};

}  // namespace tervane::ui
