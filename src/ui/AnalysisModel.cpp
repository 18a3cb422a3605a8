#include "ui/AnalysisModel.h"

#include <QColor>
#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/Text.h"

namespace tervane::ui {

namespace {

constexpr const char* kHeaders[AnalysisModel::kColumns] = {"Date / Time",        "Intruder IP", "Request",
                                                           "Attack Description", "Status",      "Log File"};

QString ToQt(std::string_view text) { return QString::fromLocal8Bit(text.data(), qsizetype(text.size())); }

int CompareFolded(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  // Equal bytes fold equal: skip equal runs eight bytes at a time (requests
  // share long prefixes), then fold from the first difference.
  while (i + 8 <= n && std::memcmp(a.data() + i, b.data() + i, 8) == 0) i += 8;
  for (; i < n; ++i) {
    const char x = AsciiLower(a[i]), y = AsciiLower(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Rank of each name (descriptions, files) in folded text order.
std::vector<uint32_t> NameRanks(const std::vector<std::string>& names) {
  std::vector<uint32_t> order(names.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return CompareFolded(names[a], names[b]) < 0; });
  std::vector<uint32_t> rank(names.size());
  for (uint32_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
  return rank;
}

}  // namespace

AnalysisModel::AnalysisModel(const report::AlertTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

int AnalysisModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int AnalysisModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant AnalysisModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumns) return {};
  const uint32_t row = TableRow(index.row());
  if (role == Qt::ForegroundRole && index.column() == 4) {
    const int statusClass = report::StatusClass(table_.Status(row));
    if (statusClass == 2 || statusClass == 3)
      return QColor(0xc0, 0x39, 0x2b);  // answered: it may have worked
    return {};
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const report::AlertRecord r = table_.Row(row);
  switch (index.column()) {
    case 0:
      return ToQt(r.dateTime);
    case 1:
      return ToQt(r.ip);
    case 2:
      return ToQt(r.request);
    case 3:
      return ToQt(r.description);
    case 4:
      return ToQt(r.statusText.empty() ? r.statusCode : r.statusText);
    default:
      return ToQt(r.file);
  }
}

QVariant AnalysisModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
  if (role == Qt::DisplayRole) return QString::fromLatin1(kHeaders[section]);
  return {};
}

Qt::ItemFlags AnalysisModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void AnalysisModel::SetRows(std::vector<uint32_t> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  SortRows();
  endResetModel();
}

void AnalysisModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kColumns) return;
  sortColumn_ = column;
  sortOrder_ = order;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList before = persistentIndexList();
  std::vector<uint32_t> tableRows;
  for (const QModelIndex& i : before) tableRows.push_back(TableRow(i.row()));
  SortRows();
  if (!before.isEmpty()) {
    std::vector<int> place(table_.Count(), -1);
    for (size_t k = 0; k < rows_.size(); ++k) place[rows_[k]] = static_cast<int>(k);
    QModelIndexList after;
    for (qsizetype k = 0; k < before.size(); ++k)
      after.push_back(index(place[tableRows[static_cast<size_t>(k)]], before[k].column()));
    changePersistentIndexList(before, after);
  }
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void AnalysisModel::SortRows() {
  if (sortColumn_ < 0) return;
  const bool up = sortOrder_ == Qt::AscendingOrder;
  auto by = [&](auto less) {
    std::stable_sort(rows_.begin(), rows_.end(),
                     [&](uint32_t a, uint32_t b) { return up ? less(a, b) : less(b, a); });
  };
  switch (sortColumn_) {
    case 0:
      by([&](uint32_t a, uint32_t b) { return table_.Time(a) < table_.Time(b); });
      break;
    case 1: {
      std::vector<std::string> sources(table_.SourceCount());
      for (uint32_t id = 0; id < sources.size(); ++id) sources[id] = std::string(table_.SourceText(id));
      std::vector<uint32_t> rank = NameRanks(sources);
      by([&](uint32_t a, uint32_t b) { return rank[table_.SourceId(a)] < rank[table_.SourceId(b)]; });
      break;
    }
    case 2: {
      // The cells once, not once per comparison.
      std::vector<std::string_view> requests(table_.Count());
      for (uint32_t row : rows_) requests[row] = table_.Row(row).request;
      by([&](uint32_t a, uint32_t b) { return CompareFolded(requests[a], requests[b]) < 0; });
      break;
    }
    case 3: {
      std::vector<uint32_t> rank = NameRanks(table_.Descriptions());
      by([&](uint32_t a, uint32_t b) {
        return rank[table_.DescriptionId(a)] < rank[table_.DescriptionId(b)];
      });
      break;
    }
    case 4:
      by([&](uint32_t a, uint32_t b) { return table_.Status(a) < table_.Status(b); });
      break;
    default: {
      std::vector<uint32_t> rank = NameRanks(table_.Files());
      by([&](uint32_t a, uint32_t b) { return rank[table_.FileId(a)] < rank[table_.FileId(b)]; });
    }
  }
}

}  // namespace tervane::ui
