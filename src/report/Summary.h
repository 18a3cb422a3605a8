// What a set of alerts says at a glance: counts per description and status
// class, the busiest sources and targeted paths, the time span, the alerts
// the server answered with success or a redirect, and alerts per hour.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report/AlertTable.h"

namespace tervane::report {

struct Count {
  std::string name;
  uint64_t count = 0;
};

// One bar of the timeline: alerts per description id in [start, start + span).
struct TimeBucket {
  Instant start = 0;
  std::vector<uint32_t> perDescription;  // indexed like Summary::descriptions
};

struct Summary {
  uint64_t total = 0;               // rows summarised
  uint64_t suppressed = 0;          // hidden by the allow-list (given by the caller)
  std::vector<Count> descriptions;  // most frequent first, ties by name
  uint64_t statusClasses[6] = {};   // [0] other, [1] 1xx ... [5] 5xx
  std::vector<Count> sources;       // top addresses, name: "address" or "address (host)"
  std::vector<Count> paths;         // top request paths (without query)
  // Rows with the earliest and the latest log time; -1 when no row has a
  // readable time. first/lastText: the log's own date/time text.
  int64_t firstRow = -1, lastRow = -1;
  Instant first = 0, last = 0;
  std::vector<uint32_t> answered;  // rows answered 2xx or 3xx, in row order
  uint64_t untimed = 0;            // rows without a readable time
  // Timeline: consecutive buckets of one hour from the first alert's hour
  // (UTC); of whole days when hours would make more than kMaxBuckets, and of
  // several days when days would too. Descriptions in the order above.
  Instant bucketSeconds = 3600;
  std::vector<TimeBucket> timeline;
};

inline constexpr size_t kMaxBuckets = 24 * 62;

// Host names by address ("" when none is known); may be empty.
using HostNameLookup = std::function<std::string(std::string_view address)>;

// Summarises the given rows of table. top: how many sources and paths.
Summary Summarize(const AlertTable& table, const std::vector<uint32_t>& rows, size_t top = 10,
                  const HostNameLookup& hostName = {});

// The --summary text: sections with a title line and aligned counts;
// answered alerts as result lines (at most maxAnswered of them, then a line
// saying how many more).
std::string SummaryText(const Summary& summary, const AlertTable& table, size_t maxAnswered = 50);

// "address - host" entries of the sources list read into a lookup.
HostNameLookup HostNamesFromEntries(const std::vector<std::string>& entries);

}  // namespace tervane::report
