/*
 * Turns option text into the conditions of an AlertFilter and applies them to table rows. The list
 * parsers append to the filter they are given, so repeated calls accumulate. SelectRows passes
 * every row number to FilterRows, which builds one FilterMatcher and shares it between threads.
 * The matcher settles descriptions and sources once per id when it is made, so the filter has to
 * be complete by then and stay unchanged while rows are tested.
 */
#include "report/AlertFilter.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <thread>

#include "engine/Text.h"

namespace tervane::report {

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Calls each(item) for every non-empty comma-separated item.
template <typename Each>
void ForEachItem(std::string_view text, Each each) {
  // After a trailing comma start equals the size, which gives one last empty item that is skipped;
  // "a,,b," calls each for a and b only.
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view item = Trim(text.substr(start, comma - start));
    if (!item.empty()) each(item);
    start = comma + 1;
  }
}

Error NotATime(std::string_view text) {
  return Error("'" + std::string(text) +
               "' is not a date and time (e.g. 2026-10-10 13:55:36 or 10/Oct/2026:13:55:36 -0700)");
}

}  // namespace

bool AlertFilter::Empty() const {
  return !since && !until && statusClasses == 0 && statusCodes.empty() && descriptions.empty() &&
         sources.empty() && text.empty();
}

Instant ParseSince(std::string_view text) {
  std::optional<Instant> t = ParseLogTime(text);
  if (!t) throw NotATime(text);
  return *t;
}

Instant ParseUntil(std::string_view text) {
  Instant t = ParseSince(text);
  // Matches treats the bound as inclusive, so a bare date gets 86399 seconds added, one less than
  // a day, and does not reach the next midnight.
  return IsDateOnly(text) ? t + 86399 : t;
}

// Items are stored as they are read: when a later one throws, the earlier ones are already in the
// filter. A text with no items at all throws too.
void ParseStatusList(std::string_view text, AlertFilter& filter) {
  bool any = false;
  ForEachItem(text, [&](std::string_view item) {
    any = true;
    auto bad = [&] {
      return Error("'" + std::string(item) + "' is not a status class or code (e.g. 2xx or 404)");
    };
    // The first digit is limited to 1 to 5 here, which also keeps the shift below within bits 1 to
    // 5. "5xx" sets bit 5, while "404" is stored as the number 404.
    if (item.size() != 3 || item[0] < '1' || item[0] > '5') throw bad();
    if (AsciiLower(item[1]) == 'x' && AsciiLower(item[2]) == 'x') {
      filter.statusClasses |= 1u << (item[0] - '0');
    } else if (std::isdigit(static_cast<unsigned char>(item[1])) &&
               std::isdigit(static_cast<unsigned char>(item[2]))) {
      filter.statusCodes.push_back((item[0] - '0') * 100 + (item[1] - '0') * 10 + (item[2] - '0'));
    } else {
      throw bad();
    }
  });
  if (!any) throw Error("'" + std::string(text) + "' is not a status class or code (e.g. 2xx or 404)");
}

void ParseSourceList(std::string_view text, AlertFilter& filter) {
  bool any = false;
  ForEachItem(text, [&](std::string_view item) {
    filter.sources.push_back(AddressRange::Parse(item));
    any = true;
  });
  if (!any) throw Error("'" + std::string(text) + "' is not an address or address block");
}

// Unlike the status and source lists, a text without items is accepted and adds no condition.
void ParseDescriptionList(std::string_view text, AlertFilter& filter) {
  ForEachItem(text, [&](std::string_view item) { filter.descriptions.emplace_back(item); });
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool ContainsIgnoringCase(std::string_view haystack, std::string_view lowerNeedle) {
  if (lowerNeedle.empty()) return true;
  if (haystack.size() < lowerNeedle.size()) return false;
  const char first = lowerNeedle[0];
  const char firstUpper = AsciiUpper(first);
  // The last start at which the needle still fits: 5 bytes against 3 gives 2. The size check above
  // keeps this unsigned subtraction from wrapping round.
  const size_t last = haystack.size() - lowerNeedle.size();
  const char* h = haystack.data();
  for (size_t i = 0; i <= last; ++i) {
    // A cheap test of the first byte in both cases skips most positions before the inner loop
    // lower-cases anything.
    if (h[i] != first && h[i] != firstUpper) continue;
    size_t k = 1;
    while (k < lowerNeedle.size() && AsciiLower(h[i + k]) == lowerNeedle[k]) ++k;
    if (k == lowerNeedle.size()) return true;
  }
  return false;
}

FilterMatcher::FilterMatcher(const AlertFilter& filter, const AlertTable& table)
    : filter_(filter), table_(table), lowerText_(LowerCase(filter.text)) {
  if (!filter.descriptions.empty()) {
    const std::vector<std::string>& names = table.Descriptions();
    // The table keeps spellings that differ only in case under separate ids, so one wanted name
    // can allow several of them.
    descriptionAllowed_.assign(names.size(), false);
    for (size_t id = 0; id < names.size(); ++id)
      for (const std::string& wanted : filter.descriptions)
        if (EqualIgnoringCase(names[id], wanted)) descriptionAllowed_[id] = true;
  }
  if (!filter.sources.empty()) {
    // The vector covers the sources known now; Matches tests any higher id directly through
    // SourceInside.
    sourceAllowed_.resize(table.SourceCount());
    for (uint32_t id = 0; id < sourceAllowed_.size(); ++id) sourceAllowed_[id] = SourceInside(id);
  }
}

// A source whose text did not parse as an address is outside every block, so it fails as soon as a
// source condition is set.
bool FilterMatcher::SourceInside(uint32_t id) const {
  const std::optional<Address>& address = table_.SourceAddress(id);
  if (!address) return false;
  for (const AddressRange& range : filter_.sources)
    if (range.Contains(*address)) return true;
  return false;
}

bool FilterMatcher::Matches(size_t row) const {
  if (filter_.since || filter_.until) {
    Instant t = table_.Time(row);
    // The marker for an unreadable time must be caught before the comparisons, which would
    // otherwise treat it as a real time.
    if (t == AlertTable::kNoTime) return false;
    if (filter_.since && t < *filter_.since) return false;
    if (filter_.until && t > *filter_.until) return false;
  }
  if (filter_.statusClasses != 0 || !filter_.statusCodes.empty()) {
    int status = table_.Status(row);
    // The shift binds tighter than the mask: status 404 has class 4, so bit 4 is tested. A status
    // outside 100 to 599 has class 0 and cannot pass by class.
    bool in = (filter_.statusClasses >> StatusClass(status) & 1u) != 0 && StatusClass(status) != 0;
    for (int code : filter_.statusCodes) in = in || code == status;
    if (!in) return false;
  }
  if (!filter_.descriptions.empty()) {
    const uint32_t id = table_.DescriptionId(row);
    if (id < descriptionAllowed_.size()) {
      if (!descriptionAllowed_[id]) return false;
    } else {
      // A description first added after the matcher was made (rows that
      // stream in during a scan): compared by name.
      bool allowed = false;
      for (const std::string& wanted : filter_.descriptions)
        allowed = allowed || EqualIgnoringCase(table_.Descriptions()[id], wanted);
      if (!allowed) return false;
    }
  }
  if (!filter_.sources.empty()) {
    const uint32_t id = table_.SourceId(row);
    if (id < sourceAllowed_.size()) {
      if (!sourceAllowed_[id]) return false;
    } else if (!SourceInside(id)) {  // a source first seen after the matcher was made
      return false;
    }
  }
  // Left to the end because it scans the whole row text, while the conditions above compare
  // numbers or look up ids in most cases.
  return lowerText_.empty() || ContainsIgnoringCase(table_.SearchText(row), lowerText_);
}

std::vector<uint32_t> SelectRows(const AlertTable& table, const AlertFilter& filter, unsigned threads) {
  std::vector<uint32_t> all(table.Count());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint32_t>(i);
  return filter.Empty() ? all : FilterRows(table, all, filter, threads);
}

std::vector<uint32_t> FilterRows(const AlertTable& table, const std::vector<uint32_t>& base,
                                 const AlertFilter& filter, unsigned threads) {
  if (filter.Empty()) return base;
  const size_t count = base.size();
  FilterMatcher matcher(filter, table);
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // Below some tens of thousands of rows a thread costs more than it saves.
  threads = static_cast<unsigned>(std::min<size_t>(threads, count / 50000 + 1));
  std::vector<std::vector<uint32_t>> parts(threads);
  auto work = [&](unsigned part) {
    // Each part ends where the next begins, so no row is lost or repeated: 100001 rows in 3 parts
    // split at 33333 and 66667. A thread writes only to its own vector and needs no lock, but the
    // table must not change until the joins are done.
    size_t begin = count * part / threads, end = count * (part + 1) / threads;
    for (size_t k = begin; k < end; ++k)
      if (matcher.Matches(base[k])) parts[part].push_back(base[k]);
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work, t);
  work(0);
  for (std::thread& t : pool) t.join();
  std::vector<uint32_t> rows;
  // Joining the parts by number, not by finishing time, keeps the order of base.
  for (const auto& part : parts) rows.insert(rows.end(), part.begin(), part.end());
  return rows;
}

}  // namespace tervane::report
