#include "engine/PathSet.h"

namespace tervane {

namespace {
uint64_t Load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
uint64_t Load32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
// The last n (< 8) bytes before end as the low bytes of a number, the rest
// zero: what copying them into a zeroed number gives, without the byte
// stores whose read-back would wait on each of them. whole: the bytes that
// may be read, from end backwards.
uint64_t Tail(const char* end, size_t n, size_t whole) {
  if (n == 0) return 0;  // an empty text may have no storage at all
  const char* p = end - n;
  if (whole >= 8) return Load64(end - 8) >> (8 * (8 - n));
  if (n >= 4) return Load32(p) | Load32(end - 4) << (8 * (n - 4));
  return static_cast<uint64_t>(static_cast<unsigned char>(p[0])) |
         static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << (8 * (n / 2)) |
         static_cast<uint64_t>(static_cast<unsigned char>(p[n - 1])) << (8 * (n - 1));
}
uint64_t Mix(uint64_t a, uint64_t b) {
  __uint128_t product = static_cast<__uint128_t>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}
}  // namespace

uint64_t PathSet::Hash(std::string_view text) {
  constexpr uint64_t kSeed = 0x9E3779B97F4A7C15ull, kOdd = 0xD6E8FEB86659FD93ull;
  const char* p = text.data();
  size_t n = text.size();
  uint64_t h = kSeed ^ (n * kOdd);
  for (; n >= 8; p += 8, n -= 8) h = Mix(h ^ Load64(p), kOdd);
  return Mix(h ^ Tail(p + n, n, text.size()), kSeed) ^ (h >> 29);
}

void PathSet::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  mask_ = slots_.size() - 1;
  // Eight filter bits per slot: at most one in sixteen set.
  filter_.assign(slots_.size() * 8 / 64, 0);
  filterMask_ = slots_.size() * 8 - 1;
  for (const Slot& s : old) {
    if (!s.tag) continue;
    const uint64_t h = entries_[s.entry].hash;
    FilterAdd(h);
    size_t i = h & mask_;
    while (slots_[i].tag) i = (i + 1) & mask_;
    slots_[i] = s;
  }
}

void PathSet::Insert(std::string_view text) {
  const uint64_t h = Hash(text);
  if (Contains(text, h)) return;
  if ((count_ + 1) * 2 > slots_.size()) Grow();  // at most half full: short probes
  FilterAdd(h);
  size_t i = h & mask_;
  while (slots_[i].tag) i = (i + 1) & mask_;
  slots_[i] = Slot{Tag(h), static_cast<uint32_t>(entries_.size())};
  entries_.push_back(Entry{arena_.size(), h, static_cast<uint32_t>(text.size())});
  arena_.append(text);
  ++count_;
}

bool PathSet::Contains(std::string_view text, uint64_t h) const {
  if (count_ == 0) return false;
  if (!FilterHas(h)) return false;
  const uint32_t tag = Tag(h);
  for (size_t i = h & mask_;; i = (i + 1) & mask_) {
    const Slot& s = slots_[i];
    if (!s.tag) return false;
    if (s.tag != tag) continue;
    const Entry& e = entries_[s.entry];
    if (e.size == text.size() &&
        (e.size == 0 || std::memcmp(arena_.data() + e.offset, text.data(), e.size) == 0))
      return true;
  }
}

}  // namespace tervane
