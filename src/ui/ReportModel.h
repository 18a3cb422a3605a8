// The report (ListView1): a table model over the scan's AlertList. A row
// maps to an alert index through a permutation, so sorting moves indices,
// never texts, and a million rows cost a few bytes each.
#pragma once

#include <QAbstractTableModel>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/AlertList.h"

namespace tervane::ui {

class ReportModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kColumns = 5;

  // alerts must outlive the model; the model only reads it.
  explicit ReportModel(const AlertList& alerts, QObject* parent = nullptr);
  ~ReportModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Appends a row for every alert of the list that has none yet, at the end
  // (after any sort). The scan's host calls this when it lets the window
  // repaint, so rows arrive in batches rather than one signal per alert.
  void AppendNewAlerts();
  // The alert list was emptied: no rows.
  void Reset();

  // A click on column c: the same column as last time inverts the direction,
  // another column keeps it; then sorts by c.
  void ColumnClick(int column);
  // Reorders the rows by column in the given direction (CompareText of the
  // cells); rows that compare equal keep their relative order.
  void Sort(int column, bool ascending);

  // Computes the sort order of every column not sorted yet on a worker
  // thread, so that the first click on a big report's header costs no more
  // than the ones after it. The alert list must not change until
  // StopPrecompute() has returned: the main window stops it before every
  // Start. A click before the worker is done computes its column itself.
  void PrecomputeSortKeys();
  void StopPrecompute();
  // True when no column would need computing at its first click.
  bool SortKeysReady();

  int SortColumn() const { return sortColumn_; }
  bool SortAscending() const { return sortAscending_; }
  // The alert index shown in a row.
  size_t AlertAt(int row) const { return order_[static_cast<size_t>(row)]; }

 private:
  // Rank of every alert's cell in a column: equal ranks for cells that
  // compare equal, rank order = CompareText order. Built from collation
  // keys of the distinct cells (or taken from the worker); reused until the
  // alert list changes.
  const std::vector<uint32_t>& Ranks(int column);

  const AlertList& alerts_;
  std::vector<uint32_t> order_;  // row -> alert index
  std::array<std::vector<uint32_t>, kColumns> ranks_;
  struct Precomputed {
    std::thread worker;
    std::atomic<bool> cancel{false};
    std::mutex mutex;  // guards ranks
    std::array<std::vector<uint32_t>, kColumns> ranks;
  } precomputed_;
  int sortColumn_ = -1;
  bool sortAscending_ = true;
};

}  // namespace tervane::ui
