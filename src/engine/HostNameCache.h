// Host names found by reverse lookups, kept between scans in a small text
// file so that a second scan of the same log asks the resolver nothing.
// Keys are addresses in their canonical text form (CanonicalAddress).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tervane {

// The canonical text of an IPv4 or IPv6 address ("2001:DB8:0::1" gives
// "2001:db8::1"), or the empty text when text is no address.
std::string CanonicalAddress(std::string_view text);

class HostNameCache {
 public:
  // Entries older than maxAgeSeconds are neither found nor saved.
  explicit HostNameCache(int64_t maxAgeSeconds = kDefaultMaxAge) : maxAge_(maxAgeSeconds) {}
  static constexpr int64_t kDefaultMaxAge = 7 * 24 * 3600;

  // Adds the entries of the cache file at path (now: seconds since the
  // epoch). A missing or empty file adds nothing. Returns the number of
  // damaged lines that were skipped. Throws Error when the file cannot be
  // read or is not a host-name cache at all (its first line is not ours), so
  // that a wrongly named file is never overwritten by Save.
  size_t Load(const std::string& path, int64_t now);
  // Load's work on the file's bytes; name goes into the error text.
  size_t LoadBytes(std::string_view bytes, const std::string& name, int64_t now);
  // Writes the fresh entries to path, replacing it whole (WriteWholeFile).
  // Throws CannotCreateFile or StreamWriteError; path is then unchanged.
  void Save(const std::string& path, int64_t now) const;
  // The bytes Save writes: the header line, then one line per fresh entry.
  std::string ToBytes(int64_t now) const;

  // The entry of a canonical address, or nullptr when absent or older than
  // the age limit. An empty name means the address is known to have none.
  struct Entry {
    std::string name;  // empty: no name
    int64_t time = 0;  // when it was looked up
  };
  const Entry* Find(const std::string& canonical, int64_t now) const;
  // Records the answer for a canonical address (name empty: none exists).
  void Put(const std::string& canonical, std::string name, int64_t now);
  size_t Size() const { return entries_.size(); }

  static constexpr std::string_view kHeader = "# tervane host-name cache 1";

 private:
  int64_t maxAge_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace tervane
