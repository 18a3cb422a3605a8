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
  entries_.push_back(Entry_{std::move(entry), std::move(key)});
  const auto index = static_cast<uint32_t>(entries_.size() - 1);
  order_.insert(index);
  return order_.order_of_key(index);
}

const std::string& SourceRegistry::Entry(size_t position) const {
  return entries_[*order_.find_by_order(position)].text;
}

long SourceRegistry::Register(const std::string& address, Resolver& resolver) {
  std::string key = LowerCase(address);
  if (seenKeys_.count(key)) return -1;
  std::string name = resolver.ResolveHostName(address);
  size_t position = AddEntry(name.empty() ? address : address + " - " + name);
  seenKeys_.emplace(std::move(key), static_cast<uint32_t>(entries_.size() - 1));
  return static_cast<long>(position);
}

long SourceRegistry::RegisterPending(const std::string& address, const std::string& name) {
  struct Known : Resolver {
    const std::string& name;
    explicit Known(const std::string& n) : name(n) {}
    std::string ResolveHostName(const std::string&) override { return name; }
  } known(name);
  return Register(address, known);
}

std::optional<SourceRegistry::Move> SourceRegistry::SetHostName(std::string_view address,
                                                                const std::string& name) {
  if (name.empty()) return std::nullopt;
  auto seen = seenKeys_.find(LowerCase(address));
  if (seen == seenKeys_.end()) return std::nullopt;
  const uint32_t index = seen->second;
  Entry_& entry = entries_[index];
  // Only the answer for the spelling that was registered counts: Register
  // asks for that one alone.
  if (entry.text.compare(0, address.size(), address) != 0) return std::nullopt;
  std::string text(address);
  text.append(" - ").append(name);
  if (text == entry.text) return std::nullopt;

  // Out of the tree under its old key, back in under its new one.
  const size_t from = order_.order_of_key(index);
  order_.erase(index);
  entry.text = std::move(text);
  entry.key = CollationKey(entry.text);
  order_.insert(index);
  return Move{from, order_.order_of_key(index)};
}

std::string SourceRegistry::CountLabel() const { return std::to_string(entries_.size()) + " IP address(es)"; }

std::string SourceRegistry::ToBytes() const {
  std::string out;
  for (uint32_t i : order_) out.append(entries_[i].text).append("\r\n");
  return out;
}

void SourceRegistry::SaveToFile(const std::string& path) const { WriteWholeFile(path, ToBytes()); }

}  // namespace tervane
