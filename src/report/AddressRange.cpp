/*
 * Turns address text into 16-byte values and decides block membership by comparing leading bits.
 * ParseAddress converts both the base of a block and a text under test, so IPv4 and IPv6 share one
 * comparison. TryParse counts the prefix over the 16 bytes, and Parse only turns its empty result
 * into an exception.
 */
#include "report/AddressRange.h"

#include <arpa/inet.h>

#include <cstring>

#include "engine/Text.h"

namespace tervane::report {

std::optional<Address> ParseAddress(std::string_view text) {
  // inet_pton wants a terminated string; addresses are short.
  char buffer[64];
  if (text.empty() || text.size() >= sizeof buffer) return std::nullopt;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  Address a;
  if (text.find(':') == std::string_view::npos) {
    in_addr v4;
    if (inet_pton(AF_INET, buffer, &v4) != 1) return std::nullopt;
    a.bytes[10] = a.bytes[11] = 0xff;
    std::memcpy(&a.bytes[12], &v4, 4);
    a.v4 = true;
    return a;
  }
  in6_addr v6;
  if (inet_pton(AF_INET6, buffer, &v6) != 1) return std::nullopt;
  std::memcpy(a.bytes.data(), &v6, 16);
  return a;
}

std::optional<AddressRange> AddressRange::TryParse(std::string_view text) {
  std::string_view address = text;
  int bits = -1;
  if (size_t slash = text.find('/'); slash != std::string_view::npos) {
    address = text.substr(0, slash);
    std::string_view digits = text.substr(slash + 1);
    // Three digits cap the number at 999, so bits cannot overflow; a value past the address width
    // is refused below.
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    bits = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      bits = bits * 10 + (c - '0');
    }
  }
  std::optional<Address> base = ParseAddress(address);
  if (!base) return std::nullopt;
  const int width = base->v4 ? 32 : 128;
  if (bits > width) return std::nullopt;
  AddressRange range;
  range.base_ = *base;
  // An IPv4 prefix counts on from the 96 mapped bits: /12 becomes 108. Without a slash, 128 asks
  // for an exact match.
  range.bits_ = bits < 0 ? 128 : (base->v4 ? bits + 96 : bits);
  range.text_ = std::string(text);
  return range;
}

AddressRange AddressRange::Parse(std::string_view text) {
  std::optional<AddressRange> range = TryParse(text);
  if (!range) throw Error("'" + std::string(text) + "' is not an address or address block");
  return *range;
}

bool AddressRange::Contains(const Address& address) const {
  // Both kinds share the 16-byte form, so the kind is checked apart: an IPv4
  // block never holds an IPv6 address, and only a block inside the mapped
  // prefix holds IPv4 addresses.
  if (base_.v4 && !address.v4) return false;
  if (!base_.v4 && address.v4 && bits_ < 96) return false;
  // Whole bytes are compared first, then the leading bits of the next one: 108 gives 13 bytes and
  // 4 bits under mask 0xf0. A remainder of zero has to return early, because at 128 bits the index
  // would be 16, past the array.
  int full = bits_ / 8;
  if (std::memcmp(base_.bytes.data(), address.bytes.data(), full) != 0) return false;
  int rest = bits_ % 8;
  if (rest == 0) return true;
  uint8_t mask = static_cast<uint8_t>(0xff << (8 - rest));
  return (base_.bytes[full] & mask) == (address.bytes[full] & mask);
}

bool AddressRange::Contains(std::string_view address) const {
  std::optional<Address> a = ParseAddress(address);
  return a && Contains(*a);
}

}  // namespace tervane::report
