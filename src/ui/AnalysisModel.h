// The Analysis window's table: a model over the rows of an AlertTable that
// pass the window's filter. Rows are indices into the table, so filtering
// and sorting a million alerts moves four bytes per row, never texts.
#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

#include "report/AlertTable.h"

namespace tervane::ui {

class AnalysisModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // "Date / Time", "Intruder IP", "Request", "Attack Description", "Status", "Log File".
  static constexpr int kColumns = 6;

  // table must outlive the model; the model only reads it.
  explicit AnalysisModel(const report::AlertTable& table, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Sorts the shown rows: the date column by log time (rows without a
  // readable time first), the status column by code, the others by text
  // with ASCII letter case ignored; equal rows keep their order. The order
  // stays for later SetRows() calls until another sort.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // Shows these table rows (sorted by the last sort, if any).
  void SetRows(std::vector<uint32_t> rows);
  const std::vector<uint32_t>& Rows() const { return rows_; }
  // The table row shown in a model row.
  uint32_t TableRow(int row) const { return rows_[static_cast<size_t>(row)]; }

 private:
  void SortRows();

  const report::AlertTable& table_;
  std::vector<uint32_t> rows_;
  int sortColumn_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

}  // namespace tervane::ui
