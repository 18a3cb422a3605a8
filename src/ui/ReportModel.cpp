#include "ui/ReportModel.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/Text.h"
#include "ui/UiTexts.h"

namespace tervane::ui {

namespace {

QString ToQt(std::string_view text) { return QString::fromLocal8Bit(text.data(), qsizetype(text.size())); }

}  // namespace

ReportModel::ReportModel(const AlertList& alerts, QObject* parent)
    : QAbstractTableModel(parent), alerts_(alerts) {}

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

ReportModel::~ReportModel() { StopPrecompute(); }

void ReportModel::Reset() {
  StopPrecompute();
  beginResetModel();
  order_.clear();
  for (auto& ranks : ranks_) ranks.clear();
  for (auto& ranks : precomputed_.ranks) ranks.clear();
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

namespace {

// Sorts ids by their byte keys, 8 bytes at a time: ids are ordered by the
// key bytes [depth, depth + 8) as one big-endian number, and each group that
// ties is sorted again from depth + 8. Keys hold no NUL byte (neither
// CollationKey's folded text nor strxfrm output does), so zero padding after
// a key's end sorts a shorter key first. equalToPrevious[i] is set when the
// key at sorted position i equals the one before it.
struct KeySorter {
  const std::string& keys;
  const std::vector<size_t>& offsets;
  std::vector<std::pair<uint64_t, uint32_t>> items;  // (chunk, id)
  std::vector<uint8_t> equalToPrevious;

  size_t Length(uint32_t id) const { return offsets[id + 1] - offsets[id]; }

  uint64_t Chunk(uint32_t id, size_t depth) const {
    const size_t length = Length(id);
    if (depth + 8 <= length) {
      uint64_t word;
      std::memcpy(&word, keys.data() + offsets[id] + depth, 8);
      return __builtin_bswap64(word);  // big-endian: byte order = number order
    }
    uint64_t chunk = 0;
    for (size_t i = 0; i < 8; ++i) {
      const size_t at = depth + i;
      chunk = (chunk << 8) | (at < length ? static_cast<uint8_t>(keys[offsets[id] + at]) : 0u);
    }
    return chunk;
  }

  void SortRange(size_t begin, size_t end, size_t depth) {
    for (size_t i = begin; i < end; ++i) items[i].first = Chunk(items[i].second, depth);
    std::sort(items.begin() + begin, items.begin() + end);
    for (size_t group = begin; group < end;) {
      size_t next = group + 1;
      while (next < end && items[next].first == items[group].first) ++next;
      if (next - group > 1) {
        // Keys that end within this chunk are equal and come first.
        auto ended = [&](const std::pair<uint64_t, uint32_t>& item) {
          return Length(item.second) <= depth + 8;
        };
        const size_t split = static_cast<size_t>(
            std::stable_partition(items.begin() + group, items.begin() + next, ended) - items.begin());
        for (size_t i = group + 1; i < split; ++i) equalToPrevious[i] = 1;
        if (next - split > 1) SortRange(split, next, depth + 8);
      }
      group = next;
    }
  }
};

// True when a sample of the column's cells is mostly different texts.
bool MostlyDistinct(const AlertList& alerts, size_t total, int column) {
  const size_t sample = std::min<size_t>(total, 4096);
  if (sample < 64) return false;
  std::unordered_set<std::string_view> seen;
  for (size_t i = 0; i < sample; ++i) seen.insert(alerts.Cells(i * (total / sample))[column]);
  return seen.size() * 2 > sample;
}

// Rank of every alert's cell in a column for the first total alerts: equal
// ranks for cells that compare equal, rank order = CompareText order. Returns
// an empty vector when cancel becomes true on the way.
std::vector<uint32_t> ComputeRanks(const AlertList& alerts, size_t total, int column,
                                   const std::atomic<bool>& cancel) {
  constexpr size_t kCheckEvery = 1 << 14;
  auto cancelled = [&](size_t i) { return i % kCheckEvery == 0 && cancel.load(std::memory_order_relaxed); };

  // Distinct cells first where cells repeat: a column of status texts has a
  // handful, so the collation work is paid once per text, not once per row.
  // Where they hardly repeat (requests, times) the hashing costs more than
  // it saves, and every row gets its own key.
  std::vector<std::string_view> distinct;
  std::vector<uint32_t> idOf(total);
  if (MostlyDistinct(alerts, total, column)) {
    distinct.reserve(total);
    for (size_t i = 0; i < total; ++i) {
      if (cancelled(i)) return {};
      distinct.push_back(alerts.Cells(i)[column]);
      idOf[i] = static_cast<uint32_t>(i);
    }
  } else {
    std::unordered_map<std::string_view, uint32_t> ids;
    for (size_t i = 0; i < total; ++i) {
      if (cancelled(i)) return {};
      std::string_view cell = alerts.Cells(i)[column];
      auto [it, added] = ids.try_emplace(cell, static_cast<uint32_t>(distinct.size()));
      if (added) distinct.push_back(cell);
      idOf[i] = it->second;
    }
  }

  // All keys in one buffer: no allocation per text.
  std::string keys;
  std::vector<size_t> offsets(distinct.size() + 1, 0);
  for (size_t d = 0; d < distinct.size(); ++d) {
    if (cancelled(d)) return {};
    keys += CollationKey(distinct[d]);
    offsets[d + 1] = keys.size();
  }
  KeySorter sorter{keys, offsets, {}, std::vector<uint8_t>(distinct.size(), 0)};
  sorter.items.resize(distinct.size());
  for (size_t d = 0; d < distinct.size(); ++d) sorter.items[d].second = static_cast<uint32_t>(d);
  sorter.SortRange(0, distinct.size(), 0);
  if (cancel.load()) return {};

  std::vector<uint32_t> rankOf(distinct.size());
  uint32_t rank = 0;
  for (size_t k = 0; k < distinct.size(); ++k) {
    if (k > 0 && !sorter.equalToPrevious[k]) ++rank;
    rankOf[sorter.items[k].second] = rank;
  }
  std::vector<uint32_t> ranks(total);
  for (size_t i = 0; i < total; ++i) ranks[i] = rankOf[idOf[i]];
  return ranks;
}

}  // namespace

const std::vector<uint32_t>& ReportModel::Ranks(int column) {
  std::vector<uint32_t>& ranks = ranks_[column];
  const size_t total = alerts_.Count();
  if (ranks.size() == total) return ranks;
  {
    std::lock_guard<std::mutex> lock(precomputed_.mutex);
    if (precomputed_.ranks[column].size() == total) {
      ranks = std::move(precomputed_.ranks[column]);
      return ranks;
    }
  }
  static const std::atomic<bool> never(false);
  ranks = ComputeRanks(alerts_, total, column, never);
  return ranks;
}

void ReportModel::PrecomputeSortKeys() {
  StopPrecompute();
  const size_t total = alerts_.Count();
  precomputed_.cancel = false;
  {
    std::lock_guard<std::mutex> lock(precomputed_.mutex);
    for (auto& ranks : precomputed_.ranks) ranks.clear();
  }
  // The columns nobody has sorted yet, in header order.
  std::vector<int> columns;
  for (int c = 0; c < kColumns; ++c)
    if (ranks_[c].size() != total) columns.push_back(c);
  if (columns.empty()) return;
  precomputed_.worker = std::thread([this, total, columns] {
    for (int column : columns) {
      std::vector<uint32_t> ranks = ComputeRanks(alerts_, total, column, precomputed_.cancel);
      if (precomputed_.cancel) return;
      std::lock_guard<std::mutex> lock(precomputed_.mutex);
      precomputed_.ranks[column] = std::move(ranks);
    }
  });
}

void ReportModel::StopPrecompute() {
  precomputed_.cancel = true;
  if (precomputed_.worker.joinable()) precomputed_.worker.join();
}

bool ReportModel::SortKeysReady() {
  if (precomputed_.worker.joinable()) {
    std::lock_guard<std::mutex> lock(precomputed_.mutex);
    const size_t total = alerts_.Count();
    for (int c = 0; c < kColumns; ++c)
      if (ranks_[c].size() != total && precomputed_.ranks[c].size() != total) return false;
  }
  return true;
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

}  // namespace tervane::ui
