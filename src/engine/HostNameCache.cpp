/*
 * Keeps reverse-lookup answers in a map from canonical address to name and lookup time, and moves
 * them to and from a text file of tab-separated lines under a fixed header. Load checks the file
 * and hands its bytes to LoadBytes, which merges them into the map; Save writes what ToBytes
 * builds. Age is judged against the caller's now on loading, finding and saving, so stale entries
 * may stay in memory but are not handed out. Callers pass Find and Put addresses already run
 * through CanonicalAddress.
 */
#include "engine/HostNameCache.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/Text.h"

namespace tervane {

namespace {

// A cache of a few million addresses is a few hundred MiB; anything larger is
// not ours.
constexpr std::streamoff kLargestFile = 512ll << 20;

// Host names stored in the file: printable bytes without the field separator,
// so that every entry stays one line.
bool StorableName(std::string_view name) {
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Without the cast, bytes from 128 up would be negative where char is signed, and UTF-8 names
    // would be refused.
    auto b = static_cast<unsigned char>(c);
    return b < 32 || b == 127;
  });
}

bool ParseSeconds(std::string_view text, int64_t& value) {
  // Eighteen digits stay below 10^18, which fits int64_t, so the sum below cannot overflow.
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::string CanonicalAddress(std::string_view text) {
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return {};
  const std::string z(text);
  char out[INET6_ADDRSTRLEN];
  in_addr v4;
  in6_addr v6;
  if (inet_pton(AF_INET, z.c_str(), &v4) == 1) return inet_ntop(AF_INET, &v4, out, sizeof out);
  if (inet_pton(AF_INET6, z.c_str(), &v6) == 1) return inet_ntop(AF_INET6, &v6, out, sizeof out);
  return {};
}

size_t HostNameCache::Load(const std::string& path, int64_t now) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A missing file is the normal first run; any other failure to open is reported.
    if (errno == ENOENT) return 0;
    throw CannotOpenFile(path);
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size == 0) return 0;
  if (size < 0 || size > kLargestFile) throw Error(path + " is not a host-name cache");
  in.seekg(0);
  std::string bytes(static_cast<size_t>(size), '\0');
  if (!in.read(bytes.data(), size)) throw StreamReadError();
  return LoadBytes(bytes, path, now);
}

size_t HostNameCache::LoadBytes(std::string_view bytes, const std::string& path, int64_t now) {
  if (bytes.empty()) return 0;
  std::string_view rest(bytes);
  auto nextLine = [&rest] {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
  };
  if (nextLine() != kHeader) throw Error(path + " is not a host-name cache");
  size_t damaged = 0;
  while (!rest.empty()) {
    std::string_view line = nextLine();
    size_t tab1 = line.find('\t');
    size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    int64_t time = 0;
    // A missing first tab also leaves tab2 at npos, so the substr calls only see real positions.
    if (tab2 == std::string_view::npos || !ParseSeconds(line.substr(0, tab1), time)) {
      ++damaged;
      continue;
    }
    std::string_view address = line.substr(tab1 + 1, tab2 - tab1 - 1);
    std::string_view name = line.substr(tab2 + 1);
    // An address in another spelling, such as "2001:DB8::1", counts as damaged: Find compares text
    // and would never reach it.
    if (CanonicalAddress(address) != address || !StorableName(name)) {
      ++damaged;
      continue;
    }
    if (now - time > maxAge_) continue;
    Entry& entry = entries_[std::string(address)];
    // A new entry starts at time 0, so any parsed time replaces it. For duplicates the later
    // lookup wins, and on equal times the later line. A newer answer already in memory survives a
    // load.
    if (time >= entry.time) entry = Entry{std::string(name), time};
  }
  return damaged;
}

std::string HostNameCache::ToBytes(int64_t now) const {
  // The views and pointers borrow from entries_, which must not change until the bytes are built.
  std::vector<std::pair<std::string_view, const Entry*>> fresh;
  fresh.reserve(entries_.size());
  for (const auto& [address, entry] : entries_)
    if (now - entry.time <= maxAge_ && StorableName(entry.name)) fresh.emplace_back(address, &entry);
  // A stable order keeps the file easy to compare.
  std::sort(fresh.begin(), fresh.end());
  std::string bytes(kHeader);
  bytes += '\n';
  for (const auto& [address, entry] : fresh) {
    bytes += std::to_string(entry->time);
    bytes += '\t';
    bytes += address;
    bytes += '\t';
    bytes += entry->name;
    bytes += '\n';
  }
  return bytes;
}

void HostNameCache::Save(const std::string& path, int64_t now) const {
  // Replaced whole: a crash or a full disk leaves the previous cache intact.
  WriteWholeFile(path, ToBytes(now));
}

const HostNameCache::Entry* HostNameCache::Find(const std::string& canonical, int64_t now) const {
  auto it = entries_.find(canonical);
  // An entry exactly maxAge_ old still counts as fresh, as in LoadBytes and ToBytes.
  if (it == entries_.end() || now - it->second.time > maxAge_) return nullptr;
  return &it->second;
}

void HostNameCache::Put(const std::string& canonical, std::string name, int64_t now) {
  // Replaces an older answer without comparing times. The name is not checked here: one with a
  // control byte can be found in memory, but ToBytes leaves it out.
  entries_[canonical] = Entry{std::move(name), now};
}

}  // namespace tervane
