// A multi-pattern substring matcher (Aho-Corasick compiled to a DFA over
// byte classes) that ignores the case of the ASCII letters, as the pattern
// and default-document checks compare.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/HugePages.h"

namespace tervane {

class CaseFoldMatcher {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Adds a pattern under an id; ids of a matcher must be distinct. Empty
  // patterns are ignored (they never occur). Call Compile() when all are in.
  void Add(std::string_view pattern, uint32_t id);
  void Compile();
  bool Empty() const { return patternCount_ == 0; }

  // The smallest id among the patterns that occur in text (letters A-Z and
  // a-z compared without regard to case, other bytes exactly), or kNone.
  // With stopBelow, the scan stops at the first occurrence of an id below it
  // and returns that id.
  uint32_t FindMinimum(std::string_view text, uint32_t stopBelow = 0) const;
  // FindMinimum of each of count texts into found[i]. Several texts are
  // walked side by side: one text's walk waits on each table read in turn,
  // and the reads of several overlap.
  void FindMinimumOfMany(const std::string_view* texts, size_t count, uint32_t* found) const;

 private:
  void NumberBreadthFirst();
  // Megabytes, read at random by every line.
  template <typename Entry>
  using Table = std::vector<Entry, HugePageAllocator<Entry>>;
  template <typename Entry>
  void BuildTable(Table<Entry>& delta);
  template <typename Entry>
  void ScanMany(const Table<Entry>& delta, const std::string_view* texts, size_t count,
                uint32_t* found) const;
  template <typename Entry>
  uint32_t Scan(const Table<Entry>& delta, std::string_view text, uint32_t stopBelow) const;

  uint8_t classOf_[256] = {};
  uint32_t classCount_ = 1;
  size_t patternCount_ = 0;
  // Build-time trie: per state, a map of class -> state (dense after Compile).
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> trie_;
  std::vector<uint32_t> ownId_;  // smallest id ending exactly at a state
  // Compiled form: delta[state * classCount_ + class] is the next state, its
  // top bit set when a pattern ends there. Sixteen-bit entries while the
  // states fit, so that more of the table stays in the cache.
  Table<uint16_t> delta16_;
  Table<uint32_t> delta32_;
  std::vector<uint32_t> minId_;  // smallest id of any pattern ending at a state (via suffixes)
};

}  // namespace tervane
