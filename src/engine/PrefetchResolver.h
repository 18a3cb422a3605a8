// Reverse lookups started ahead of time. A scan learns the addresses of a
// block's alerts before it records them; looking several up at once, on
// threads of their own, spares the scan most of the waiting, while the
// sources list is still filled in line order from the answers.
#pragma once

#include <memory>
#include <string>

#include "engine/SourceRegistry.h"

namespace tervane {

class PrefetchResolver : public Resolver {
 public:
  // inner must answer from several threads at once (SystemResolver does) and
  // outlive this object.
  explicit PrefetchResolver(Resolver& inner, unsigned threads = 8);
  ~PrefetchResolver() override;  // waits for the lookups under way; starts no more
  PrefetchResolver(const PrefetchResolver&) = delete;
  PrefetchResolver& operator=(const PrefetchResolver&) = delete;

  // Starts looking address up, unless it was asked for before.
  void Prefetch(const std::string& address);
  // The answer for address: the prefetched one (waiting for it if needed),
  // else a lookup now. Each address goes to the inner resolver once.
  std::string ResolveHostName(const std::string& address) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tervane
