#include "engine/SourceRegistry.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "engine/FieldToolkit.h"

namespace tervane {

std::string SystemResolver::ResolveHostName(const std::string& address) {
  if (address.find('\0') != std::string::npos) return {};
  sockaddr_storage storage{};
  socklen_t length = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    length = sizeof(sockaddr_in);
  } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    length = sizeof(sockaddr_in6);
  } else {
    return {};  // not an address: nothing to look up
  }
  char host[NI_MAXHOST];
  if (getnameinfo(reinterpret_cast<sockaddr*>(&storage), length, host, sizeof host, nullptr, 0,
                  NI_NAMEREQD) != 0)
    return {};
  return host;
}

void SourceRegistry::Clear() {
  entries_.clear();
  order_.clear();
  seenKeys_.clear();
}

bool SourceRegistry::IsRegistered(std::string_view address) const {
  return seenKeys_.count(LowerCase(address)) != 0;
}

size_t SourceRegistry::AddEntry(std::string entry) {
  std::string key = CollationKey(entry);
  auto pos = std::upper_bound(order_.begin(), order_.end(), key,
                              [this](const std::string& k, uint32_t i) { return k < entries_[i].key; });
  entries_.push_back(Entry_{std::move(entry), std::move(key)});
  size_t position = static_cast<size_t>(pos - order_.begin());
  order_.insert(pos, static_cast<uint32_t>(entries_.size() - 1));
  return position;
}

long SourceRegistry::Register(const std::string& address, Resolver& resolver) {
  std::string key = LowerCase(address);
  if (seenKeys_.count(key)) return -1;
  std::string name = resolver.ResolveHostName(address);
  size_t position = AddEntry(name.empty() ? address : address + " - " + name);
  seenKeys_.insert(std::move(key));
  return static_cast<long>(position);
}

std::string SourceRegistry::CountLabel() const { return std::to_string(order_.size()) + " IP address(es)"; }

std::string SourceRegistry::ToBytes() const {
  std::string out;
  for (uint32_t i : order_) out.append(entries_[i].text).append("\r\n");
  return out;
}

void SourceRegistry::SaveToFile(const std::string& path) const { WriteWholeFile(path, ToBytes()); }

}  // namespace tervane
