// Addresses and address blocks (CIDR) of IPv4 and IPv6, for the source
// filter and the allow-list.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tervane::report {

// An address in 16 bytes; IPv4 addresses are held IPv4-mapped (::ffff:a.b.c.d).
struct Address {
  std::array<uint8_t, 16> bytes{};
  bool v4 = false;
};

// Reads a dotted IPv4 address or an IPv6 address (brackets and an IPv6 zone
// "%eth0" are not accepted). Returns nothing for any other text.
std::optional<Address> ParseAddress(std::string_view text);

// One address ("192.0.2.7", "2001:db8::1") or block ("10.0.0.0/8",
// "2001:db8::/32"). An IPv4 block holds only IPv4 addresses; an IPv6 block
// holds IPv4 addresses only when it lies inside ::ffff:0:0/96, the mapped
// form (so ::/0 means every IPv6 address, not every address).
class AddressRange {
 public:
  // Throws Error("'TEXT' is not an address or address block") for a text
  // that is neither or whose prefix is longer than the address. Bits set
  // past the prefix are ignored (10.1.2.3/8 is 10.0.0.0/8).
  static AddressRange Parse(std::string_view text);
  // The same without throwing.
  static std::optional<AddressRange> TryParse(std::string_view text);

  // True when the text is an address inside the block.
  bool Contains(std::string_view address) const;
  bool Contains(const Address& address) const;
  const std::string& Text() const { return text_; }

 private:
  Address base_;
  int bits_ = 128;  // of the 16-byte form
  std::string text_;
};

}  // namespace tervane::report
