// Which alerts an analysis shows: log-time range, status classes or codes,
// descriptions, source addresses or blocks, and free text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/AddressRange.h"
#include "report/AlertTable.h"

namespace tervane::report {

struct AlertFilter {
  // Log-time bounds, both inclusive. A row whose time could not be read is
  // left out as soon as either bound is set.
  std::optional<Instant> since, until;
  // Status classes (bit 1 for 1xx ... bit 5 for 5xx) and exact codes; a row
  // passes when it is in one of either. Both empty: every status passes.
  uint32_t statusClasses = 0;
  std::vector<int> statusCodes;
  // Exact descriptions, letter case ignored; empty: every description.
  std::vector<std::string> descriptions;
  // Addresses or blocks; empty: every source.
  std::vector<AddressRange> sources;
  // Text that must occur in one of the row's cells, ASCII letter case
  // ignored; empty: no text condition.
  std::string text;

  bool Empty() const;
};

// "--since" / "--until" values: any form ParseLogTime reads. A date without a
// time as the until bound covers that whole day. Throws Error("'TEXT' is not
// a date and time (e.g. 2026-10-10 13:55:36 or 10/Oct/2026:13:55:36 -0700)").
Instant ParseSince(std::string_view text);
Instant ParseUntil(std::string_view text);

// "2xx,5xx", "404", "2xx,404": adds classes and codes to the filter. Throws
// Error("'TEXT' is not a status class or code (e.g. 2xx or 404)").
void ParseStatusList(std::string_view text, AlertFilter& filter);

// A comma-separated list of addresses or blocks. Throws as AddressRange::Parse.
void ParseSourceList(std::string_view text, AlertFilter& filter);

// A comma-separated list of descriptions (spaces around names ignored).
void ParseDescriptionList(std::string_view text, AlertFilter& filter);

// Prepares the filter's conditions once for many rows of one table.
class FilterMatcher {
 public:
  // filter and table must outlive the matcher; rows added to the table later
  // are matched too.
  FilterMatcher(const AlertFilter& filter, const AlertTable& table);
  bool Matches(size_t row) const;

 private:
  const AlertFilter& filter_;
  const AlertTable& table_;
  bool SourceInside(uint32_t sourceId) const;

  std::vector<bool> descriptionAllowed_;  // by description id; empty: all
  std::vector<bool> sourceAllowed_;       // by source id; empty: all
  std::string lowerText_;
};

// The rows of table that pass the filter, in table order. The work is split
// over up to `threads` threads (0: as many as the machine has).
std::vector<uint32_t> SelectRows(const AlertTable& table, const AlertFilter& filter, unsigned threads = 0);
// The same over the rows of base (in their order) only.
std::vector<uint32_t> FilterRows(const AlertTable& table, const std::vector<uint32_t>& base,
                                 const AlertFilter& filter, unsigned threads = 0);

// True when a and b are equal with ASCII letter case ignored.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// True when needle occurs in haystack with ASCII letter case ignored; needle
// must already be lower-cased. An empty needle always occurs.
bool ContainsIgnoringCase(std::string_view haystack, std::string_view lowerNeedle);

}  // namespace tervane::report
