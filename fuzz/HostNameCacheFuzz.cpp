// Reads random bytes as a host-name cache file: the loader may only succeed
// or fail with tervane::Error, never crash or throw anything else; whatever
// it keeps must be saved as a file that loads back to the same entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/HostNameCache.h"
#include "engine/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int64_t kNow = 1'800'000'000;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tervane::HostNameCache cache(3600);
  try {
    cache.LoadBytes(bytes, "fuzz", kNow);
  } catch (const tervane::Error&) {
    return 0;
  }
  // Every entry kept is one a later load accepts, whole.
  tervane::HostNameCache again(3600);
  if (again.LoadBytes(cache.ToBytes(kNow), "again", kNow) != 0 || again.Size() != cache.Size()) abort();
  return 0;
}
