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
  // Adds text (nothing when it is there already).
  void Insert(std::string_view text);
  bool Contains(std::string_view text) const { return Contains(text, Hash(text)); }
  // The same when the caller has the text's Hash already.
  bool Contains(std::string_view text, uint64_t hash) const;
  // Starts loading what Contains(text, hash) reads first, for a lookup soon
  // after.
  void Prefetch(uint64_t hash) const {
    if (count_) __builtin_prefetch(&filter_[((hash >> 20) & filterMask_) >> 6]);
  }
  bool Empty() const { return count_ == 0; }
  size_t Size() const { return count_; }
  // Member i, for i below Size(), in the order they were inserted.
  std::string_view Member(size_t i) const {
    return std::string_view(arena_.data() + entries_[i].offset, entries_[i].size);
  }

  static uint64_t Hash(std::string_view text);

 private:
  struct Slot {
    uint32_t tag = 0;    // high hash bits, 0 for an empty slot
    uint32_t entry = 0;  // index into entries_
  };
  struct Entry {
    uint64_t offset;
    uint64_t hash;  // kept, so that growing the table hashes nothing again
    uint32_t size;
  };
  static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32) | 1u; }
  void Grow();

  // One bit per hash value's top bits, set for every member: most asked
  // texts are not members, and this small table (it stays in the cache)
  // answers most of them without touching the slots.
  std::vector<uint64_t> filter_;
  uint64_t filterMask_ = 0;
  bool FilterHas(uint64_t hash) const {
    uint64_t bit = (hash >> 20) & filterMask_;
    return (filter_[bit >> 6] >> (bit & 63)) & 1;
  }
  void FilterAdd(uint64_t hash) {
    uint64_t bit = (hash >> 20) & filterMask_;
    filter_[bit >> 6] |= uint64_t(1) << (bit & 63);
  }
  std::vector<Slot> slots_;
  std::vector<Entry> entries_;
  std::string arena_;
  size_t count_ = 0;
  size_t mask_ = 0;
};

}  // namespace tervane
