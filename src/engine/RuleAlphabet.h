// Which expression rules can match a plain request. Most requests of a log,
// decoded, hold nothing but letters, digits and "/._-?=&,:"; most rules
// cannot match such a text, because every match holds a quote, a bracket, a
// space or another byte outside that set. Running only the rules that can
// match on those requests gives the same answers for much less work.
#pragma once

#include <string_view>
#include <vector>

namespace tervane {

// True when text holds only the plain bytes: letters, digits and
// "/._-?=&,:" (letters of either case: the rules ignore letter case).
bool IsPlainText(std::string_view text);

// True when every text that expression (Vectorscan syntax, matched without
// regard to letter case) matches holds at least one byte that is not plain,
// so that the expression never matches a plain text. Conservative: an
// expression it cannot read through counts as one that may match (false).
bool NeedsNonPlainByte(std::string_view expression);

// The top-level alternatives of expression ("a|b(c|d)" gives "a" and
// "b(c|d)"), each matching what it matches within the whole; the whole
// expression alone when it has one, or when it cannot be read through.
std::vector<std::string_view> TopLevelAlternatives(std::string_view expression);

}  // namespace tervane
