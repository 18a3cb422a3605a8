// Reverse lookups that run beside the scan instead of inside it. The scan
// hands addresses over as it meets them and collects the host names as they
// come back; nothing here ever makes the caller wait for the network.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tervane {

class HostNameCache;

// One answer: the address exactly as submitted, and its host name or the
// empty text when none was found (no record, a failure, no answer in time).
struct HostAnswer {
  std::string address;
  std::string name;
};

// What a scan needs from background lookups. All methods are called from
// the scan's thread.
class HostNameLookups {
 public:
  virtual ~HostNameLookups() = default;
  // Starts finding the host name of address; an address submitted before
  // (the same text) is ignored. Returns at once.
  virtual void Submit(const std::string& address) = 0;
  // Cheap test, fit for every line: whether Collect would return anything.
  virtual bool Ready() const = 0;
  // The answers that arrived since the last call, each submitted address
  // answered exactly once.
  virtual std::vector<HostAnswer> Collect() = 0;
  // Submitted addresses whose answer has not been collected yet.
  virtual size_t Outstanding() const = 0;
  // Waits until an answer is ready or wait has passed; true when one is.
  virtual bool WaitForAnswers(std::chrono::milliseconds wait) = 0;
};

// How the DNS lookups are made.
struct DnsSettings {
  // "" for the system's resolver configuration, else a server as
  // ParseDnsServer accepts it.
  std::string server;
  // The longest one address's lookup may take, its retries included,
  // counted from Submit (time spent waiting for a free slot included).
  std::chrono::milliseconds timeout{2000};
  // How often an unanswered query is sent again within that time.
  int retries = 1;
  // Queries in flight at once; more wait their turn.
  size_t maxInFlight = 1000;
};

// Checks a server given as "ADDR" or "ADDR:PORT" (IPv6: "ADDR" or
// "[ADDR]:PORT") and returns it in the form "ADDR:PORT" / "[ADDR]:PORT".
// Throws Error naming the text when it is not one.
std::string ParseDnsServer(std::string_view text);

// Reverse lookups with c-ares on a thread of its own: hundreds of PTR
// queries in flight, /etc/hosts consulted first as the system does. Every
// address text is asked once per object (one object per scan); texts that
// are no IPv4 or IPv6 address are answered at once with no name and never
// reach the network.
class AsyncResolver : public HostNameLookups {
 public:
  // cache (optional) answers from earlier scans and receives the names found
  // here; it must outlive this object and must not be used elsewhere until
  // this object is destroyed. Throws Error when the resolver cannot start
  // (a server that ParseDnsServer refuses, no memory, no socket support).
  explicit AsyncResolver(const DnsSettings& settings, HostNameCache* cache = nullptr);
  // Stops at once; lookups under way are dropped.
  ~AsyncResolver() override;
  AsyncResolver(const AsyncResolver&) = delete;
  AsyncResolver& operator=(const AsyncResolver&) = delete;

  // Called on the lookup thread whenever an answer becomes ready (e.g. to
  // wake a window's event loop). Set it before the first Submit.
  void SetNotify(std::function<void()> notify);

  void Submit(const std::string& address) override;
  bool Ready() const override;
  std::vector<HostAnswer> Collect() override;
  size_t Outstanding() const override;
  bool WaitForAnswers(std::chrono::milliseconds wait) override;

  // How many queries went to the network, and how many of those found no
  // answer in time (for tests and benchmarks).
  struct Counts {
    uint64_t asked = 0;
    uint64_t timedOut = 0;
  };
  Counts GetCounts() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The answer of a synchronous Resolver (see SourceRegistry.h) for each
// address, given at once: lets a scan use the same path with or without a
// background resolver.
std::unique_ptr<HostNameLookups> ImmediateLookups(std::function<std::string(const std::string&)> resolve);

}  // namespace tervane
