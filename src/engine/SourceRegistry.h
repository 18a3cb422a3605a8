// The registry of intruder addresses: each distinct address of an alert is
// listed once, with its host name when a reverse lookup finds one.
#pragma once

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
  SourceRegistry() = default;
  SourceRegistry(const SourceRegistry&) = delete;
  SourceRegistry& operator=(const SourceRegistry&) = delete;

  // Empties the list and the seen store.
  void Clear();
  // True when address was registered since the last Clear(); letter case is ignored.
  bool IsRegistered(std::string_view address) const;
  // Enters address (resolved with resolver) unless it is registered already.
  // Returns the position of the new entry in the sorted list, or -1.
  long Register(const std::string& address, Resolver& resolver);
  // Adds an entry text at its sorted place (after equal ones); returns its position.
  size_t AddEntry(std::string entry);

  // For lookups that answer apart from registering: enters address unless it
  // is registered already, like Register with a resolver that gives name
  // (empty: none, or not known yet). Returns the position of the new entry, or -1.
  long RegisterPending(const std::string& address, const std::string& name = {});
  // The answer for a registered address has come: a non-empty name turns its
  // entry into address " - " name, as Register would have made it. The entry
  // keeps its place among equal entries by order of registration, so once
  // every answer is in, the list is the one Register gives for the same
  // answers. Returns the entry's position before and after, or nothing when
  // the list did not change (no name, an address never registered or
  // registered in another letter case, the same name again).
  struct Move {
    size_t from, to;
  };
  std::optional<Move> SetHostName(std::string_view address, const std::string& name);

  size_t Count() const { return entries_.size(); }
  // Entry at a position of the sorted list: the address, or address " - "
  // host name. Logarithmic time.
  const std::string& Entry(size_t position) const;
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
  // List order: by collation key, equal keys in the order they came.
  struct ListOrder {
    const std::vector<Entry_>* entries;
    bool operator()(uint32_t a, uint32_t b) const {
      const int c = (*entries)[a].key.compare((*entries)[b].key);
      return c < 0 || (c == 0 && a < b);
    }
  };
  // Indices into entries_ in list order, in a tree that also knows ranks, so
  // that entering N addresses costs O(N log N) rather than a memmove each.
  using OrderTree = __gnu_pbds::tree<uint32_t, __gnu_pbds::null_type, ListOrder, __gnu_pbds::rb_tree_tag,
                                     __gnu_pbds::tree_order_statistics_node_update>;

  std::vector<Entry_> entries_;  // in the order they were entered
  OrderTree order_{ListOrder{&entries_}};
  // ASCII-lower-cased addresses -> their entry's index
  std::unordered_map<std::string, uint32_t> seenKeys_;
};

}  // namespace tervane
