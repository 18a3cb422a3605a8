#include "engine/Matcher.h"

#include <algorithm>
#include <deque>

#include "engine/Text.h"

namespace tervane {

namespace {
unsigned char Fold(char c) { return static_cast<unsigned char>(AsciiUpper(c)); }
}  // namespace

void CaseFoldMatcher::Add(std::string_view pattern, uint32_t id) {
  if (pattern.empty()) return;
  if (trie_.empty()) {
    trie_.emplace_back();
    ownId_.push_back(kNone);
  }
  // Byte classes are assigned as bytes are first seen; 0 is "no pattern byte".
  uint32_t state = 0;
  for (char c : pattern) {
    unsigned char b = Fold(c);
    if (classOf_[b] == 0) {
      classOf_[b] = classCount_++;
      if (b >= 'A' && b <= 'Z') classOf_[b + 32] = classOf_[b];
    }
    uint32_t cls = classOf_[b];
    auto& edges = trie_[state];
    auto it = std::find_if(edges.begin(), edges.end(), [cls](auto& e) { return e.first == cls; });
    if (it != edges.end()) {
      state = it->second;
    } else {
      uint32_t created = static_cast<uint32_t>(trie_.size());
      edges.emplace_back(cls, created);  // invalidated reference is not used after this
      trie_.emplace_back();
      ownId_.push_back(kNone);
      state = created;
    }
  }
  ownId_[state] = std::min(ownId_[state], id);
  ++patternCount_;
}

void CaseFoldMatcher::Compile() {
  if (trie_.empty()) {
    trie_.emplace_back();
    ownId_.push_back(kNone);
  }
  const size_t states = trie_.size();
  const uint32_t classes = classCount_;
  delta_.assign(states * classes, 0);
  minId_.assign(states, kNone);
  std::vector<uint32_t> fail(states, 0);
  std::deque<uint32_t> queue;
  for (auto [cls, child] : trie_[0]) {
    delta_[cls] = child;
    queue.push_back(child);
  }
  minId_[0] = ownId_[0];
  while (!queue.empty()) {
    uint32_t s = queue.front();
    queue.pop_front();
    minId_[s] = std::min(ownId_[s], minId_[fail[s]]);
    for (uint32_t cls = 0; cls < classes; ++cls) delta_[size_t(s) * classes + cls] = delta_[size_t(fail[s]) * classes + cls];
    for (auto [cls, child] : trie_[s]) {
      fail[child] = delta_[size_t(fail[s]) * classes + cls];
      delta_[size_t(s) * classes + cls] = child;
      queue.push_back(child);
    }
  }
  trie_.clear();
  trie_.shrink_to_fit();
}

uint32_t CaseFoldMatcher::FindMinimum(std::string_view text, uint32_t stopBelow) const {
  if (patternCount_ == 0) return kNone;
  const uint32_t* delta = delta_.data();
  const uint32_t* minId = minId_.data();
  const size_t classes = classCount_;
  uint32_t best = kNone;
  uint32_t s = 0;
  for (char c : text) {
    s = delta[size_t(s) * classes + classOf_[static_cast<unsigned char>(c)]];
    uint32_t id = minId[s];
    if (id < best) {
      best = id;
      if (best < stopBelow) return best;
    }
  }
  return best;
}

}  // namespace tervane
