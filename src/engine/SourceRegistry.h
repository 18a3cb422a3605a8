// The registry of intruder addresses: each distinct address of an alert is
// listed once, with its host name when a reverse lookup finds one.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/Text.h"

namespace tervane {

// Reverse lookups, behind one method so tests never touch the network.
class Resolver {
 public:
  virtual ~Resolver() = default;
  // The host name of address, or the empty text when none is found. Never throws.
  virtual std::string ResolveHostName(const std::string& address) = 0;
  // False for a resolver that never finds a name (no point asking it ahead).
  virtual bool LooksUp() const { return true; }
};

// The system resolver (getnameinfo, a name required). A dotted IPv4 address
// or an IPv6 address is looked up as itself; any other text finds no name
// and is not looked up at all.
class SystemResolver : public Resolver {
 public:
  std::string ResolveHostName(const std::string& address) override;
};

// Finds no name for any address (scans with lookups switched off).
class NoResolver : public Resolver {
 public:
  std::string ResolveHostName(const std::string&) override { return {}; }
  bool LooksUp() const override { return false; }
};

// The sources list (sorted with CompareText, duplicates accepted) and the
// addresses already seen (letter case ignored).
class SourceRegistry {
 public:
  // Empties the list and the seen store.
  void Clear();
  // True when address was registered since the last Clear(); letter case is ignored.
  bool IsRegistered(std::string_view address) const;
  // Enters address (resolved with resolver) unless it is registered already.
  // Returns the position of the new entry in the sorted list, or -1.
  long Register(const std::string& address, Resolver& resolver);
  // Adds an entry text at its sorted place (after equal ones); returns its position.
  size_t AddEntry(std::string entry);

  size_t Count() const { return order_.size(); }
  // Entry at a position of the sorted list: the address, or address " - " host name.
  const std::string& Entry(size_t position) const { return entries_[order_[position]].text; }
  // The count label: "N IP address(es)".
  std::string CountLabel() const;
  // The entries in list order, each followed by CR LF: the address-list file.
  std::string ToBytes() const;
  void SaveToFile(const std::string& path) const;

 private:
  struct Entry_ {
    std::string text;
    std::string key;  // CollationKey(text)
  };
  std::vector<Entry_> entries_;
  std::vector<uint32_t> order_;               // indices into entries_, in list order
  std::unordered_set<std::string> seenKeys_;  // ASCII-lower-cased addresses
};

}  // namespace tervane
