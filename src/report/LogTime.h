// Log times as instants: the date and time texts of an alert read into a
// count of seconds that sorts, filters and buckets by hour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tervane::report {

// Seconds since 1970-01-01 00:00:00 UTC.
using Instant = int64_t;

// Reads the Date / Time cell of an alert (or a time given on the command
// line) as an instant. Accepted forms, with surrounding spaces, brackets and
// quote marks ignored:
//   Common Log Format  10/Oct/2026:13:55:36 -0700   (month name in any case)
//   ISO 8601           2026-10-10T13:55:36Z, 2026-10-10 13:55:36+02:00,
//                      2026-10-10T13:55:36.250, 2026-10-10 13:55, 2026-10-10
// Fractions of a second are dropped. A time without a zone is taken as UTC;
// a date without a time is its midnight. Returns nothing for any other text
// or an impossible date (31 Feb, hour 24). Never throws.
std::optional<Instant> ParseLogTime(std::string_view text);

// True when text holds a date without a time of day (ISO "2026-10-10" or
// Common Log "10/Oct/2026"), so that an "until" bound can cover the day.
bool IsDateOnly(std::string_view text);

// "2026-10-10 13:55:36" in UTC.
std::string FormatUtc(Instant instant);
// "2026-10-10 13:00" (the hour's first second, UTC) or, for whole days,
// "2026-10-10".
std::string FormatBucket(Instant start, bool days);

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);

}  // namespace tervane::report
