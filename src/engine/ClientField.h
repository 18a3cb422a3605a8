// What a log's client field may hold for the format check to accept it.
#pragma once

#include <string_view>

namespace tervane {

// True for a host name as servers log it with name lookups on: two or more
// labels of ASCII letters, digits and hyphens, separated by single dots,
// each of 1 to 63 bytes, the last holding a letter (so that "1.2.3.4" and
// "1.2.3.999" are no host names), at most 253 bytes in all.
bool IsHostName(std::string_view text);

// True when the format check accepts the field as a client: a well-formed
// dotted IPv4 address (IsMalformedAddress false), an IPv6 address or a host
// name.
bool IsWellFormedClient(std::string_view field);

}  // namespace tervane
