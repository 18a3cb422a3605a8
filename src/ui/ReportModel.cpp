#include "ui/ReportModel.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "engine/Text.h"
#include "ui/UiTexts.h"

namespace tervane::ui {

namespace {

QString ToQt(std::string_view text) { return QString::fromLocal8Bit(text.data(), qsizetype(text.size())); }

}  // namespace

ReportModel::ReportModel(const AlertList& alerts, QObject* parent) : QAbstractTableModel(parent), alerts_(alerts) {}

int ReportModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int ReportModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant ReportModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  return ToQt(alerts_.Cells(AlertAt(index.row()))[index.column()]);
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
  if (role == Qt::DisplayRole) return QString::fromLatin1(kReportColumns[section].header);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags ReportModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ReportModel::AppendNewAlerts() {
  const size_t total = alerts_.Count();
  if (total < order_.size()) {  // the list was emptied behind our back
    Reset();
    return;
  }
  if (total == order_.size()) return;
  beginInsertRows({}, static_cast<int>(order_.size()), static_cast<int>(total - 1));
  order_.reserve(total);
  for (size_t i = order_.size(); i < total; ++i) order_.push_back(static_cast<uint32_t>(i));
  endInsertRows();
}

void ReportModel::Reset() {
  beginResetModel();
  order_.clear();
  for (auto& ranks : ranks_) ranks.clear();
  endResetModel();
}

void ReportModel::ColumnClick(int column) {
  if (column < 0 || column >= kColumns) return;
  if (column == sortColumn_)
    sortAscending_ = !sortAscending_;
  else
    sortColumn_ = column;
  Sort(column, sortAscending_);
}

const std::vector<uint32_t>& ReportModel::Ranks(int column) {
  std::vector<uint32_t>& ranks = ranks_[column];
  const size_t total = alerts_.Count();
  if (ranks.size() == total) return ranks;

  // Distinct cells first: a column of status texts has a handful, so the
  // collation work is paid once per text, not once per row.
  std::unordered_map<std::string_view, uint32_t> ids;
  std::vector<std::string_view> distinct;
  std::vector<uint32_t> idOf(total);
  for (size_t i = 0; i < total; ++i) {
    std::string_view cell = alerts_.Cells(i)[column];
    auto [it, added] = ids.try_emplace(cell, static_cast<uint32_t>(distinct.size()));
    if (added) distinct.push_back(cell);
    idOf[i] = it->second;
  }
  ids = {};

  // All keys in one buffer: no allocation per text.
  std::string keys;
  std::vector<size_t> offsets(distinct.size() + 1, 0);
  for (size_t d = 0; d < distinct.size(); ++d) {
    keys += CollationKey(distinct[d]);
    offsets[d + 1] = keys.size();
  }
  auto key = [&](uint32_t d) { return std::string_view(keys).substr(offsets[d], offsets[d + 1] - offsets[d]); };
  std::vector<uint32_t> byKey(distinct.size());
  std::iota(byKey.begin(), byKey.end(), 0u);
  std::sort(byKey.begin(), byKey.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });

  std::vector<uint32_t> rankOf(distinct.size());
  uint32_t rank = 0;
  for (size_t k = 0; k < byKey.size(); ++k) {
    if (k > 0 && key(byKey[k]) != key(byKey[k - 1])) ++rank;
    rankOf[byKey[k]] = rank;
  }
  ranks.resize(total);
  for (size_t i = 0; i < total; ++i) ranks[i] = rankOf[idOf[i]];
  return ranks;
}

void ReportModel::Sort(int column, bool ascending) {
  if (column < 0 || column >= kColumns) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();

  const std::vector<uint32_t>& ranks = Ranks(column);
  // Counting sort by rank: linear, and stable by construction.
  const uint32_t maxRank = ranks.empty() ? 0 : *std::max_element(ranks.begin(), ranks.end());
  std::vector<uint32_t> start(size_t(maxRank) + 2, 0);
  for (uint32_t alert : order_) {
    uint32_t r = ascending ? ranks[alert] : maxRank - ranks[alert];
    ++start[r + 1];
  }
  std::partial_sum(start.begin(), start.end(), start.begin());
  std::vector<uint32_t> sorted(order_.size());
  std::vector<int> newRowOfOldRow(order_.size());
  for (size_t row = 0; row < order_.size(); ++row) {
    uint32_t alert = order_[row];
    uint32_t r = ascending ? ranks[alert] : maxRank - ranks[alert];
    uint32_t to = start[r]++;
    sorted[to] = alert;
    newRowOfOldRow[row] = static_cast<int>(to);
  }
  order_ = std::move(sorted);

  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before) after << this->index(newRowOfOldRow[index.row()], index.column());
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ReportModel::CompareRows(int row1, int row2, int column) const {
  const int result = CompareText(alerts_.Cells(AlertAt(row1))[column], alerts_.Cells(AlertAt(row2))[column]);
  return sortAscending_ ? result : -result;
}

}  // namespace tervane::ui
