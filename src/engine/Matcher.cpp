#include "engine/Matcher.h"

#include <algorithm>
#include <cstdint>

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
      classOf_[b] = static_cast<uint8_t>(classCount_++);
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
  NumberBreadthFirst();
  // Sixteen-bit entries while the states fit, so that more of the table
  // stays in the cache; the table is built in its final form, so a big
  // pattern set never holds two tables at once.
  if (trie_.size() < 0x8000) {
    BuildTable(delta16_);
    delta32_ = {};
  } else {
    BuildTable(delta32_);
    delta16_ = {};
  }
  trie_.clear();
  trie_.shrink_to_fit();
  ownId_.clear();
  ownId_.shrink_to_fit();
}

template <typename Entry>
void CaseFoldMatcher::BuildTable(Table<Entry>& delta) {
  constexpr Entry kFlag = Entry(1) << (sizeof(Entry) * 8 - 1);
  const size_t states = trie_.size();
  const uint32_t classes = classCount_;
  delta.assign(states * classes, 0);
  minId_.assign(states, kNone);
  std::vector<uint32_t> fail(states, 0);
  std::vector<uint32_t> order;  // breadth first
  order.reserve(states);
  for (auto [cls, child] : trie_[0]) {
    delta[cls] = static_cast<Entry>(child);
    order.push_back(child);
  }
  minId_[0] = ownId_[0];
  for (size_t next = 0; next < order.size(); ++next) {
    uint32_t s = order[next];
    minId_[s] = std::min(ownId_[s], minId_[fail[s]]);
    std::copy_n(&delta[size_t(fail[s]) * classes], classes, &delta[size_t(s) * classes]);
    for (auto [cls, child] : trie_[s]) {
      fail[child] = delta[size_t(fail[s]) * classes + cls];
      delta[size_t(s) * classes + cls] = static_cast<Entry>(child);
      order.push_back(child);
    }
  }
  // Mark the targets where a pattern ends, so the scan looks at minId_ only there.
  std::vector<uint8_t> ends(states);
  for (size_t s = 0; s < states; ++s) ends[s] = minId_[s] != kNone;
  for (Entry& e : delta)
    if (ends[e]) e |= kFlag;
}

void CaseFoldMatcher::NumberBreadthFirst() {
  // States were numbered as the patterns came in, which spreads the shallow
  // states that nearly every byte of a scan visits over the whole table.
  // Breadth-first numbers put them in its first rows, where they stay in the
  // cache.
  const size_t states = trie_.size();
  std::vector<uint32_t> order{0};
  order.reserve(states);
  for (size_t i = 0; i < order.size(); ++i)
    for (auto [cls, child] : trie_[order[i]]) order.push_back(child);
  std::vector<uint32_t> number(states);
  for (size_t i = 0; i < states; ++i) number[order[i]] = static_cast<uint32_t>(i);
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> trie(states);
  std::vector<uint32_t> ownId(states);
  for (size_t s = 0; s < states; ++s) {
    for (auto& edge : trie_[s]) edge.second = number[edge.second];
    trie[number[s]] = std::move(trie_[s]);
    ownId[number[s]] = ownId_[s];
  }
  trie_.swap(trie);
  ownId_.swap(ownId);
}

template <typename Entry>
uint32_t CaseFoldMatcher::Scan(const Table<Entry>& table, std::string_view text, uint32_t stopBelow) const {
  constexpr Entry kFlag = Entry(1) << (sizeof(Entry) * 8 - 1);
  const Entry* delta = table.data();
  const size_t classes = classCount_;
  uint32_t best = kNone;
  size_t s = 0;
  for (char c : text) {
    Entry e = delta[s * classes + classOf_[static_cast<unsigned char>(c)]];
    s = e & ~kFlag;
    if (e & kFlag) {
      uint32_t id = minId_[s];
      if (id < best) {
        best = id;
        if (best < stopBelow) return best;
      }
    }
  }
  return best;
}

template <typename Entry>
void CaseFoldMatcher::ScanMany(const Table<Entry>& table, const std::string_view* texts, size_t count,
                               uint32_t* found) const {
  constexpr Entry kFlag = Entry(1) << (sizeof(Entry) * 8 - 1);
  constexpr size_t kLanes = 4;
  const Entry* delta = table.data();
  const size_t classes = classCount_;
  struct Lane {
    const unsigned char* at = nullptr;
    const unsigned char* end = nullptr;
    size_t state = 0;
    uint32_t best = kNone;
    size_t text = SIZE_MAX;  // none
  };
  Lane lanes[kLanes];
  size_t next = 0;
  auto start = [&](Lane& lane) {
    if (next == count) {
      lane.text = SIZE_MAX;
      return;
    }
    lane.text = next;
    lane.at = reinterpret_cast<const unsigned char*>(texts[next].data());
    lane.end = lane.at + texts[next].size();
    lane.state = 0;
    lane.best = kNone;
    ++next;
  };
  for (Lane& lane : lanes) start(lane);
  for (size_t active = std::min(count, kLanes); active > 0;) {
    for (Lane& lane : lanes) {
      if (lane.at < lane.end) {
        const Entry e = delta[lane.state * classes + classOf_[*lane.at++]];
        lane.state = e & ~kFlag;
        if (e & kFlag) lane.best = std::min(lane.best, minId_[lane.state]);
      } else if (lane.text != SIZE_MAX) {
        found[lane.text] = lane.best;
        start(lane);
        if (lane.text == SIZE_MAX) --active;
      }
    }
  }
}

void CaseFoldMatcher::FindMinimumOfMany(const std::string_view* texts, size_t count, uint32_t* found) const {
  if (patternCount_ == 0) {
    std::fill_n(found, count, kNone);
    return;
  }
  delta16_.empty() ? ScanMany(delta32_, texts, count, found) : ScanMany(delta16_, texts, count, found);
}

uint32_t CaseFoldMatcher::FindMinimum(std::string_view text, uint32_t stopBelow) const {
  if (patternCount_ == 0) return kNone;
  return delta16_.empty() ? Scan(delta32_, text, stopBelow) : Scan(delta16_, text, stopBelow);
}

}  // namespace tervane
