/*
 * Converts log times to seconds since 1970-01-01 00:00 UTC and back to text. ParseLogTime trims
 * the text and picks one of two forms, ISO or common log; both move one Cursor through the date,
 * then ReadClock and ReadZone, and finish in Compose. A date alone means midnight UTC, and text
 * left over after the zone makes the parse fail. FormatUtc goes the other way, and FormatBucket
 * shortens its result.
 */
#include "report/LogTime.h"

#include <cstdio>

namespace tervane::report {

namespace {

// A cursor over the text with the few readers the two forms need.
struct Cursor {
  std::string_view s;
  size_t i = 0;

  bool AtEnd() const { return i >= s.size(); }
  char Peek() const { return AtEnd() ? '\0' : s[i]; }
  bool Eat(char c) {
    if (Peek() != c) return false;
    ++i;
    return true;
  }
  // Exactly n decimal digits.
  bool Digits(int n, int& value) {
    // Relies on i never passing the end, or the unsigned difference would wrap. On failure i stays
    // where it was, so another reader can be tried, but value may already be overwritten.
    if (s.size() - i < static_cast<size_t>(n)) return false;
    value = 0;
    for (int k = 0; k < n; ++k) {
      char c = s[i + k];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    i += n;
    return true;
  }
};

// month must be 1 to 12, as it indexes the table; Compose checks that first.
unsigned DaysInMonth(int year, int month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

int MonthFromName(std::string_view name) {
  static constexpr const char* kNames[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                           "jul", "aug", "sep", "oct", "nov", "dec"};
  if (name.size() != 3) return 0;
  for (int m = 0; m < 12; ++m) {
    bool same = true;
    // Setting bit 0x20 turns an upper-case ASCII letter into its lower-case form, so "OCT" and
    // "Oct" both match.
    for (int k = 0; k < 3; ++k) same = same && (name[k] | 0x20) == kNames[m][k];
    if (same) return m + 1;
  }
  return 0;
}

std::string_view Trimmed(std::string_view text) {
  auto junk = [](char c) { return c == ' ' || c == '\t' || c == '[' || c == ']' || c == '"'; };
  while (!text.empty() && junk(text.front())) text.remove_prefix(1);
  while (!text.empty() && junk(text.back())) text.remove_suffix(1);
  return text;
}

// "Z", "+02:00", "+0200", "-07" or nothing (UTC); the offset in seconds.
bool ReadZone(Cursor& c, int& offset) {
  offset = 0;
  while (c.Eat(' ')) {
  }
  if (c.AtEnd()) return true;
  if (c.Eat('Z') || c.Eat('z')) return c.AtEnd();
  // No sign at this point means an unknown zone, such as a name, and fails the parse.
  int sign = c.Eat('+') ? 1 : (c.Eat('-') ? -1 : 0);
  if (sign == 0) return false;
  int hours = 0, minutes = 0;
  if (!c.Digits(2, hours)) return false;
  c.Eat(':');
  if (!c.AtEnd() && !c.Digits(2, minutes)) return false;
  if (hours > 23 || minutes > 59) return false;
  // "-0700" gives -25200 and "+02:00" gives 7200.
  offset = sign * (hours * 3600 + minutes * 60);
  return c.AtEnd();
}

// hh:mm[:ss[.fff]]
bool ReadClock(Cursor& c, int& hour, int& minute, int& second) {
  second = 0;
  if (!c.Digits(2, hour) || !c.Eat(':') || !c.Digits(2, minute)) return false;
  if (c.Eat(':')) {
    if (!c.Digits(2, second)) return false;
    if (c.Eat('.') || c.Eat(','))
      while (c.Peek() >= '0' && c.Peek() <= '9') ++c.i;
  }
  // Second 60 is let through for leap seconds; Compose then counts it as the first second of the
  // next minute.
  return hour < 24 && minute < 60 && second < 61;
}

std::optional<Instant> Compose(int year, int month, int day, int hour, int minute, int second, int offset) {
  if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > DaysInMonth(year, month))
    return std::nullopt;
  // The offset is subtracted because local time is UTC plus offset: 13:55:36 at -0700 is 20:55:36
  // UTC.
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
}

std::optional<Instant> ParseIso(Cursor& c) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, offset = 0;
  if (!c.Digits(4, year) || !c.Eat('-') || !c.Digits(2, month) || !c.Eat('-') || !c.Digits(2, day))
    return std::nullopt;
  if (!c.AtEnd()) {
    if (!c.Eat('T') && !c.Eat('t') && !c.Eat(' ')) return std::nullopt;
    while (c.Eat(' ')) {
    }
    if (!ReadClock(c, hour, minute, second) || !ReadZone(c, offset)) return std::nullopt;
  }
  return Compose(year, month, day, hour, minute, second, offset);
}

std::optional<Instant> ParseCommonLog(Cursor& c) {
  int day = 0, year = 0, hour = 0, minute = 0, second = 0, offset = 0;
  // A one-digit day fails the first try at the "/", which leaves the cursor in place for the
  // second.
  if (!c.Digits(2, day) && !c.Digits(1, day)) return std::nullopt;
  if (!c.Eat('/')) return std::nullopt;
  size_t start = c.i;
  while (!c.AtEnd() && c.Peek() != '/') ++c.i;
  int month = MonthFromName(c.s.substr(start, c.i - start));
  if (month == 0 || !c.Eat('/') || !c.Digits(4, year)) return std::nullopt;
  if (!c.AtEnd()) {
    if (!c.Eat(':') && !c.Eat(' ')) return std::nullopt;
    if (!ReadClock(c, hour, minute, second) || !ReadZone(c, offset)) return std::nullopt;
  }
  return Compose(year, month, day, hour, minute, second, offset);
}

}  // namespace

int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  // Howard Hinnant's days_from_civil: exact for every proleptic Gregorian date.
  year -= month <= 2;
  // Years are counted from March, so that a leap day falls at the end of its year. The division
  // rounds down for negative years too.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01 the year is 1969, era 4, yoe 369, doy 306 and doe 135080: 584388 + 135080 -
  // 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

std::optional<Instant> ParseLogTime(std::string_view text) {
  Cursor c{Trimmed(text)};
  // The fifth byte decides: "2026-10-10" has a "-" there, "10/Oct/2026" does not.
  if (c.s.size() >= 5 && c.s[4] == '-') return ParseIso(c);
  return ParseCommonLog(c);
}

bool IsDateOnly(std::string_view text) {
  std::string_view t = Trimmed(text);
  if (!ParseLogTime(t)) return false;
  return t.find(':') == std::string_view::npos && t.find('T') == std::string_view::npos &&
         t.find(' ') == std::string_view::npos;
}

std::string FormatUtc(Instant instant) {
  // Rounds down, so that rest is never negative: -1 gives day -1 and rest 86399, which is
  // 1969-12-31 23:59:59.
  int64_t days = instant >= 0 ? instant / 86400 : (instant - 86399) / 86400;
  int64_t rest = instant - days * 86400;
  // civil_from_days, the inverse of DaysFromCivil.
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out of doe first, so that dividing by 365 gives the right year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March: 0 is March, 9 December, 10 January. January and February belong
  // to the next calendar year, hence the 1 added below.
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(y), m, d,
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return text;
}

std::string FormatBucket(Instant start, bool days) {
  std::string text = FormatUtc(start);
  // Cuts "2026-10-10 13:55:36" after the day or after the minute; the positions count on a
  // four-digit year.
  return days ? text.substr(0, 10) : text.substr(0, 16);
}

}  // namespace tervane::report
