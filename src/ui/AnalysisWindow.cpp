#include "ui/AnalysisWindow.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

#include "engine/Text.h"
#include "report/CsvExport.h"
#include "report/HtmlReport.h"
#include "ui/AnalysisModel.h"
#include "ui/UserDialogs.h"

namespace tervane::ui {

namespace {

constexpr char kCaption[] = "Tervane - Analysis";
constexpr char kHtmlFilter[] = "HTML report (*.html)|*.html|All files (*.*)|*.*";
constexpr char kCsvFilter[] = "Comma-separated values (*.csv)|*.csv|All files (*.*)|*.*";
constexpr int kChartDescriptions = 8;  // the busiest get a colour of their own, the rest are "Other"
// The HTML report's colours, so that both views read alike.
constexpr QRgb kPalette[kChartDescriptions + 1] = {0x4e79a7, 0xf28e2b, 0xe15759, 0x76b7b2, 0x59a14f,
                                                   0xedc948, 0xb07aa1, 0xff9da7, 0xbab0ac};

// A bucket's axis label: short enough to be read under a bar.
QString BucketLabel(report::Instant start, report::Instant bucketSeconds, bool oneDay) {
  const std::string utc = report::FormatUtc(start);  // "YYYY-MM-DD hh:mm:ss"
  if (bucketSeconds >= 86400) return QString::fromStdString(utc.substr(5, 5));
  return QString::fromStdString(oneDay ? utc.substr(11, 5)
                                       : utc.substr(5, 5) + " " + utc.substr(11, 2) + "h");
}

QString Latin(const char* text) { return QString::fromLatin1(text); }
QString Local(std::string_view text) { return QString::fromLocal8Bit(text.data(), qsizetype(text.size())); }
std::string Bytes(const QString& text) { return text.trimmed().toLocal8Bit().toStdString(); }

template <class T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(Latin(name));
  return widget;
}

QChartView* NewChartView(const char* name) {
  auto* view = Named(new QChartView(new QChart()), name);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumHeight(180);
  view->chart()->legend()->setAlignment(Qt::AlignRight);
  view->chart()->setMargins(QMargins(4, 4, 4, 4));
  return view;
}

// Replaces the chart's series and axes.
QChart* Cleared(QChartView* view, const QString& title) {
  QChart* chart = view->chart();
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  chart->setTitle(title);
  return chart;
}

// Puts the chart's category axis at categoriesAt and an axis of alert
// counts from 0 to max across from it, both on series.
void AddAxes(QChart* chart, QAbstractSeries* series, QAbstractAxis* categories, Qt::Alignment categoriesAt,
             double max) {
  auto* counts = new QValueAxis;
  counts->setRange(0, max);
  counts->setLabelFormat(Latin("%d"));
  chart->addAxis(categories, categoriesAt);
  chart->addAxis(counts, categoriesAt == Qt::AlignBottom ? Qt::AlignLeft : Qt::AlignBottom);
  series->attachAxis(categories);
  series->attachAxis(counts);
}

std::optional<IgnoreChoice> AskIgnore(QWidget* parent, const IgnoreChoice& proposed) {
  QDialog dialog(parent);
  dialog.setWindowTitle(Latin("Ignore this..."));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(
      new QLabel(Latin("Hide the alerts that match all the ticked conditions\n"
                       "(a line of the allow-list file):")));
  auto* source = new QCheckBox(Latin("Source: ") + Local(proposed.source));
  auto* path = new QCheckBox(Latin("Request path starting with: ") + Local(proposed.path));
  auto* description = new QCheckBox(Latin("Attack description: ") + Local(proposed.description));
  source->setChecked(proposed.useSource);
  path->setChecked(proposed.usePath);
  description->setChecked(proposed.useDescription);
  for (QCheckBox* box : {source, path, description}) layout->addWidget(box);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  IgnoreChoice choice = proposed;
  choice.useSource = source->isChecked();
  choice.usePath = path->isChecked();
  choice.useDescription = description->isChecked();
  return choice;
}

}  // namespace

AnalysisWindow::AnalysisWindow(std::string programDir, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), programDir_(std::move(programDir)), dialogs_(dialogs) {
  setObjectName(Latin("AnalysisWindow"));
  setWindowTitle(Latin(kCaption));
  chooseIgnore = AskIgnore;
  model_ = new AnalysisModel(table_, this);
  typing_ = new QTimer(this);
  typing_->setSingleShot(true);
  typing_->setInterval(250);
  connect(typing_, &QTimer::timeout, this, &AnalysisWindow::ApplyFilter);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CreateFilterBar());
  auto* splitter = new QSplitter(Qt::Vertical);
  splitter->addWidget(CreateCharts());
  table = Named(new QTableView, "AnalysisTable");
  table->setModel(model_);
  // Log order until a header is clicked.
  table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  table->setSortingEnabled(true);
  table->horizontalHeader()->setSortIndicatorShown(true);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->setVisible(false);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  table->setWordWrap(false);
  const int widths[] = {170, 120, 360, 190, 150, 140};
  for (int c = 0; c < AnalysisModel::kColumns; ++c) table->setColumnWidth(c, widths[c]);
  table->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(table, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QModelIndex index = table->indexAt(at);
    if (!index.isValid()) return;
    table->selectRow(index.row());
    QMenu menu(this);
    menu.addAction(Latin("Ignore this..."), this, &AnalysisWindow::IgnoreClick);
    menu.exec(table->viewport()->mapToGlobal(at));
  });
  splitter->addWidget(table);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter, 1);

  auto* buttons = new QHBoxLayout;
  countLabel = Named(new QLabel, "countLabel");
  buttons->addWidget(countLabel, 1);
  auto* ignore = Named(new QPushButton(Latin("&Ignore this...")), "ignoreRow");
  auto* html = Named(new QPushButton(Latin("Export &HTML...")), "exportHtml");
  auto* csv = Named(new QPushButton(Latin("Export &CSV...")), "exportCsv");
  connect(ignore, &QPushButton::clicked, this, &AnalysisWindow::IgnoreClick);
  connect(html, &QPushButton::clicked, this, &AnalysisWindow::ExportHtmlClick);
  connect(csv, &QPushButton::clicked, this, &AnalysisWindow::ExportCsvClick);
  for (QPushButton* b : {ignore, html, csv}) buttons->addWidget(b);
  layout->addLayout(buttons);
  resize(1150, 780);
}

AnalysisWindow::~AnalysisWindow() = default;

QWidget* AnalysisWindow::CreateFilterBar() {
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  filterText = Named(new QLineEdit, "filterText");
  filterText->setPlaceholderText(Latin("Text in any column"));
  filterText->setClearButtonEnabled(true);
  filterDescription = Named(new QComboBox, "filterDescription");
  filterDescription->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  filterStatus = Named(new QComboBox, "filterStatus");
  const char* statuses[][2] = {{"All statuses", ""}, {"2xx or 3xx (may have worked)", "2xx,3xx"},
                               {"1xx", "1xx"},       {"2xx", "2xx"},
                               {"3xx", "3xx"},       {"4xx", "4xx"},
                               {"5xx", "5xx"}};
  for (auto& s : statuses) filterStatus->addItem(Latin(s[0]), Latin(s[1]));
  filterSince = Named(new QLineEdit, "filterSince");
  filterUntil = Named(new QLineEdit, "filterUntil");
  filterSince->setPlaceholderText(Latin("since (2026-10-10 13:00)"));
  filterUntil->setPlaceholderText(Latin("until"));
  filterSource = Named(new QLineEdit, "filterSource");
  filterSource->setPlaceholderText(Latin("source address or block"));
  for (QLineEdit* edit : {filterText, filterSince, filterUntil, filterSource}) {
    connect(edit, &QLineEdit::textChanged, typing_, qOverload<>(&QTimer::start));
    connect(edit, &QLineEdit::returnPressed, this, &AnalysisWindow::ApplyFilter);
  }
  connect(filterDescription, &QComboBox::currentIndexChanged, this, &AnalysisWindow::ApplyFilter);
  connect(filterStatus, &QComboBox::currentIndexChanged, this, &AnalysisWindow::ApplyFilter);
  row->addWidget(new QLabel(Latin("Filter:")));
  row->addWidget(filterText, 3);
  row->addWidget(filterDescription, 2);
  row->addWidget(filterStatus, 1);
  row->addWidget(filterSince, 1);
  row->addWidget(filterUntil, 1);
  row->addWidget(filterSource, 1);
  return bar;
}

QWidget* AnalysisWindow::CreateCharts() {
  auto* charts = new QWidget;
  auto* grid = new QVBoxLayout(charts);
  grid->setContentsMargins(0, 0, 0, 0);
  timelineChart = NewChartView("timelineChart");
  grid->addWidget(timelineChart, 1);
  auto* lower = new QHBoxLayout;
  sourcesChart = NewChartView("sourcesChart");
  descriptionsChart = NewChartView("descriptionsChart");
  sourcesChart->chart()->legend()->hide();
  sourcesChart->setMinimumHeight(250);
  lower->addWidget(sourcesChart, 3);
  lower->addWidget(descriptionsChart, 4);
  grid->addLayout(lower, 1);
  return charts;
}

void AnalysisWindow::SetAlerts(report::AlertTable alerts, report::HostNameLookup hostNames) {
  model_->SetRows({});
  table_ = std::move(alerts);
  hostNames_ = std::move(hostNames);
  FillDescriptionChoice();
  LoadAllowList();
}

void AnalysisWindow::FillDescriptionChoice() {
  const QSignalBlocker block(filterDescription);
  const QString current = filterDescription->currentText();
  filterDescription->clear();
  filterDescription->addItem(Latin("All descriptions"), QString());
  QStringList names;
  for (const std::string& name : table_.Descriptions()) names << Local(name);
  names.sort(Qt::CaseInsensitive);
  for (const QString& name : names) filterDescription->addItem(name, name);
  filterDescription->setCurrentIndex(std::max(0, filterDescription->findText(current)));
}

void AnalysisWindow::LoadAllowList() {
  allowList_ = {};
  struct stat info;
  const std::string path = AllowListPath();
  if (::stat(path.c_str(), &info) == 0) {
    try {
      allowList_ = report::AllowList::Load(path);
    } catch (const Error& e) {
      dialogs_.ShowError(this, Latin("Tervane"), Local(DisplayErrorText(e.what())));
    }
  }
  allowed_ = report::SelectRows(table_, {});
  suppressed_ = allowList_.Apply(table_, allowed_);
  ApplyFilter();
}

void AnalysisWindow::ApplyFilter() {
  typing_->stop();
  report::AlertFilter filter;
  QStringList problems;
  auto read = [&](auto parse) {
    try {
      parse();
    } catch (const Error& e) {
      problems << Local(e.what());
    }
  };
  filter.text = Bytes(filterText->text());
  if (const QString d = filterDescription->currentData().toString(); !d.isEmpty())
    filter.descriptions.push_back(d.toLocal8Bit().toStdString());
  if (const QString s = filterStatus->currentData().toString(); !s.isEmpty())
    report::ParseStatusList(s.toStdString(), filter);
  if (const std::string since = Bytes(filterSince->text()); !since.empty())
    read([&] { filter.since = report::ParseSince(since); });
  if (const std::string until = Bytes(filterUntil->text()); !until.empty())
    read([&] { filter.until = report::ParseUntil(until); });
  if (const std::string source = Bytes(filterSource->text()); !source.empty())
    read([&] { report::ParseSourceList(source, filter); });

  std::vector<uint32_t> rows = report::FilterRows(table_, allowed_, filter);
  summary_ = report::Summarize(table_, rows, 10, hostNames_);
  summary_.suppressed = suppressed_;
  model_->SetRows(std::move(rows));
  QString text = Latin("%1 of %2 alerts shown").arg(model_->rowCount()).arg(table_.Count());
  if (suppressed_ > 0) text += Latin("; %1 suppressed by the allow-list").arg(suppressed_);
  if (!summary_.answered.empty()) text += Latin("; %1 answered 2xx/3xx").arg(summary_.answered.size());
  if (!problems.isEmpty()) text += Latin(" \u2014 ignored: ") + problems.join(Latin("; "));
  countLabel->setText(text);
  UpdateCharts();
}

void AnalysisWindow::UpdateCharts() {
  const report::Summary& s = summary_;
  // Over time, stacked by description.
  {
    const bool days = s.bucketSeconds >= 86400;
    QString title =
        Latin(days ? "Alerts per day by description (UTC)" : "Alerts per hour by description (UTC)");
    if (!s.timeline.empty())
      title += Latin(": %1 to %2")
                   .arg(Latin(report::FormatBucket(s.timeline.front().start, days).c_str()),
                        Latin(report::FormatBucket(s.timeline.back().start, days).c_str()));
    QChart* chart = Cleared(timelineChart, title);
    auto* series = new QStackedBarSeries;
    series->setBarWidth(1.0);
    const size_t named = std::min<size_t>(s.descriptions.size(), kChartDescriptions);
    std::vector<QBarSet*> sets;
    for (size_t d = 0; d < named; ++d) sets.push_back(new QBarSet(Local(s.descriptions[d].name)));
    if (s.descriptions.size() > named) sets.push_back(new QBarSet(Latin("Other")));
    for (size_t k = 0; k < sets.size(); ++k) {
      sets[k]->setColor(QColor(k < named ? kPalette[k] : kPalette[kChartDescriptions]));
      sets[k]->setBorderColor(sets[k]->color());
    }
    const bool oneDay = !s.timeline.empty() && report::FormatUtc(s.timeline.front().start).substr(0, 10) ==
                                                   report::FormatUtc(s.timeline.back().start).substr(0, 10);
    QStringList categories;
    double max = 1;
    for (const report::TimeBucket& bucket : s.timeline) {
      categories << BucketLabel(bucket.start, s.bucketSeconds, oneDay);
      std::vector<double> values(sets.size(), 0.0);
      double total = 0;
      for (size_t d = 0; d < bucket.perDescription.size(); ++d) {
        values[std::min(d, named)] += bucket.perDescription[d];
        total += bucket.perDescription[d];
      }
      max = std::max(max, total);
      for (size_t k = 0; k < sets.size(); ++k) *sets[k] << values[k];
    }
    for (QBarSet* set : sets) series->append(set);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setLabelsVisible(categories.size() <= 24);
    AddAxes(chart, series, x, Qt::AlignBottom, max);
  }
  // Top sources, the busiest at the top.
  {
    QChart* chart = Cleared(sourcesChart, Latin("Top sources"));
    auto* series = new QHorizontalBarSeries;
    auto* set = new QBarSet(Latin("Alerts"));
    QStringList categories;
    double max = 1;
    for (auto it = s.sources.rbegin(); it != s.sources.rend(); ++it) {
      categories << Local(it->name.substr(0, it->name.find(" (")));
      *set << static_cast<double>(it->count);
      max = std::max(max, static_cast<double>(it->count));
    }
    set->setColor(QColor(kPalette[0]));
    series->append(set);
    chart->addSeries(series);
    auto* y = new QBarCategoryAxis;
    QFont small = y->labelsFont();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    y->setLabelsFont(small);
    y->setTruncateLabels(false);
    y->append(categories);
    AddAxes(chart, series, y, Qt::AlignLeft, max);
  }
  // Descriptions.
  {
    QChart* chart = Cleared(descriptionsChart, Latin("Attack descriptions"));
    auto* series = new QPieSeries;
    uint64_t other = 0;
    for (size_t d = 0; d < s.descriptions.size(); ++d) {
      if (d < kChartDescriptions)
        series->append(Latin("%1 (%2)").arg(Local(s.descriptions[d].name)).arg(s.descriptions[d].count),
                       static_cast<double>(s.descriptions[d].count));
      else
        other += s.descriptions[d].count;
    }
    if (other > 0) series->append(Latin("Other (%1)").arg(other), static_cast<double>(other));
    const QList<QPieSlice*> slices = series->slices();
    for (qsizetype k = 0; k < slices.size(); ++k)
      slices[k]->setBrush(QColor(kPalette[std::min<qsizetype>(k, kChartDescriptions)]));
    chart->addSeries(series);
  }
}

void AnalysisWindow::ExportHtmlClick() {
  const QString path =
      WithDefaultSuffix(dialogs_.SaveFileName(this, {Latin(kHtmlFilter), Latin("html")}), Latin("html"));
  if (path.isEmpty()) return;
  try {
    report::HtmlReportInfo info;
    info.generated = "Generated " +
                     QDateTime::currentDateTimeUtc().toString(Latin("yyyy-MM-dd hh:mm:ss")).toStdString() +
                     " UTC by Tervane";
    report::WriteHtmlReport(path.toLocal8Bit().toStdString(), table_, model_->Rows(), summary_, info);
  } catch (const Error& e) {
    dialogs_.ShowError(this, Latin("Tervane"), Local(DisplayErrorText(e.what())));
  }
}

void AnalysisWindow::ExportCsvClick() {
  const QString path =
      WithDefaultSuffix(dialogs_.SaveFileName(this, {Latin(kCsvFilter), Latin("csv")}), Latin("csv"));
  if (path.isEmpty()) return;
  try {
    report::WriteCsv(path.toLocal8Bit().toStdString(), table_, model_->Rows());
  } catch (const Error& e) {
    dialogs_.ShowError(this, Latin("Tervane"), Local(DisplayErrorText(e.what())));
  }
}

void AnalysisWindow::IgnoreClick() {
  const QModelIndexList selected = table->selectionModel()->selectedRows();
  const QModelIndex current = selected.isEmpty() ? QModelIndex() : selected.first();
  if (!current.isValid()) {
    dialogs_.ShowMessage(this, Latin("Tervane"), Latin("Choose the alert to ignore in the table first."));
    return;
  }
  const uint32_t row = model_->TableRow(current.row());
  IgnoreChoice proposed;
  proposed.source = std::string(table_.Row(row).ip);
  proposed.path = std::string(table_.Path(row));
  proposed.description = std::string(table_.Row(row).description);
  std::optional<IgnoreChoice> choice = chooseIgnore(this, proposed);
  if (!choice) return;
  try {
    const std::string line =
        report::AllowRuleLine(choice->useSource ? choice->source : "", choice->usePath ? choice->path : "",
                              choice->useDescription ? choice->description : "");
    if (line.empty()) return;
    report::AppendAllowRule(AllowListPath(), line);
  } catch (const Error& e) {
    dialogs_.ShowError(this, Latin("Tervane"), Local(DisplayErrorText(e.what())));
    return;
  }
  LoadAllowList();
}

}  // namespace tervane::ui
