// A set of byte strings for the known-path lookup: built once, then only
// asked. Open addressing over one flat slot array, each slot holding a hash
// tag and an index into one arena of the strings, so that the usual answer
// (not listed) costs a hash and one probe that mostly stays in the cache.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tervane {

class PathSet {
 public:
  // Adds text (nothing when it is there already). Not after the first Contains().
  void Insert(std::string_view text);
  bool Contains(std::string_view text) const;
  bool Empty() const { return count_ == 0; }
  size_t Size() const { return count_; }

  static uint64_t Hash(std::string_view text);

 private:
  struct Slot {
    uint32_t tag = 0;    // high hash bits, 0 for an empty slot
    uint32_t entry = 0;  // index into entries_
  };
  struct Entry {
    uint64_t offset;
    uint32_t size;
  };
  static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32) | 1u; }
  void Grow();

  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
  std::string arena_;
  size_t count_ = 0;
  size_t mask_ = 0;
};

}  // namespace tervane
