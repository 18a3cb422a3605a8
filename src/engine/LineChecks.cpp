#include "engine/LineChecks.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <utility>

#include "engine/FieldToolkit.h"
#include "engine/HugePages.h"

namespace tervane {

namespace {

// The byte after the skip-th space in [p, e), or nullptr when there are
// fewer spaces. Sixteen bytes at a time: the request field sits behind six
// spaces, and a call per space costs more than the search.
const char* AfterSpaces(const char* p, const char* e, unsigned skip) {
  const __m128i space = _mm_set1_epi8(' ');
  while (e - p >= 16) {
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), space)));
    for (; mask; mask &= mask - 1)
      if (--skip == 0) return p + __builtin_ctz(mask) + 1;
    p += 16;
  }
  for (; p < e; ++p)
    if (*p == ' ' && --skip == 0) return p + 1;
  return nullptr;
}

// Position of the first "x" or "X", or the size.
size_t FirstX(std::string_view r) {
  const char* p = r.data();
  const char* e = p + r.size();
  const __m128i lower = _mm_set1_epi8('x'), upper = _mm_set1_epi8('X');
  for (; e - p >= 16; p += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lower), _mm_cmpeq_epi8(bytes, upper))))
      return static_cast<size_t>(p - r.data()) +
             static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
  for (; p < e; ++p)
    if (*p == 'x' || *p == 'X') break;
  return static_cast<size_t>(p - r.data());
}

}  // namespace

namespace {

// The field of line right before field (a view into line that LineField
// gave): LineField of the number before field's, found by looking back.
std::string_view FieldBefore(std::string_view line, std::string_view field) {
  const char* end = field.data() - 1;  // the space between the two
  const char* start = end;
  while (start > line.data() && start[-1] != ' ') --start;
  return std::string_view(start, static_cast<size_t>(end - start));
}

}  // namespace

std::string_view LineField(std::string_view line, int32_t position) {
  unsigned n = FieldMap::Field(position);
  if (n == 0) return {};
  const char* p = line.data();
  const char* end = p + line.size();
  if (n > 1 && !(p = AfterSpaces(p, end, n - 1))) return {};
  const char* stop = AfterSpaces(p, end, 1);
  return std::string_view(p, static_cast<size_t>((stop ? stop - 1 : end) - p));
}

namespace {

// The method field of line whose request field (from LineField) is request.
// Where the method comes right before the request, as in every common
// format, it is found by looking back from the request, not from the start.
std::string_view MethodField(std::string_view line, const FieldMap& map, std::string_view request) {
  const unsigned method = FieldMap::Field(map.method);
  if (method != 0 && method + 1 == FieldMap::Field(map.request) && request.data() != nullptr &&
      request.data() > line.data())
    return FieldBefore(line, request);
  return LineField(line, map.method);
}

}  // namespace

bool IsFormatStringAttack(std::string_view r) {
  size_t p = r.find('%');
  if (p == std::string_view::npos) return false;
  // piece 2 is r[p+1] alone: a "%" follows it; piece 3 is r[p+3] alone: then "%" or the end.
  return p + 3 < r.size() && r[p + 1] != '%' && r[p + 2] == '%' && r[p + 3] != '%' &&
         (p + 4 == r.size() || r[p + 4] == '%');
}

bool IsShellCodeAttack(std::string_view r) {
  auto isX = [](char c) { return c == 'x' || c == 'X'; };
  size_t p = FirstX(r);
  if (p == r.size()) return false;
  // pieces 2 and 3 are r[p+1..p+3] and r[p+5..p+7], with an "x" between and then "x" or the end.
  if (p + 7 >= r.size()) return false;
  for (size_t i = p + 1; i <= p + 3; ++i)
    if (isX(r[i])) return false;
  if (!isX(r[p + 4])) return false;
  for (size_t i = p + 5; i <= p + 7; ++i)
    if (isX(r[i])) return false;
  return p + 8 == r.size() || isX(r[p + 8]);
}

bool IsOverlongRequest(std::string_view request) { return request.size() > 1024; }

bool IsDefaultDocumentRequest(std::string_view request, const std::vector<std::string>& names) {
  auto endsWithName = [&](const std::string& name) {
    if (name.empty() || request.size() <= name.size() || request[request.size() - name.size() - 1] != '/')
      return false;
    std::string_view tail = request.substr(request.size() - name.size());
    for (size_t i = 0; i < name.size(); ++i)
      if (AsciiLower(tail[i]) != name[i]) return false;
    return true;
  };
  if (std::none_of(names.begin(), names.end(), endsWithName)) return false;
  for (char c : request) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '.' || c == '_' || c == '-' || c == '~';
    if (!plain) return false;
  }
  return request.find("..") == std::string_view::npos;
}

namespace {

std::atomic<uint64_t> nextSerial{1};

// The verdicts of recent requests, one table per thread. A log asks about
// the same requests again and again (its pages and assets, a scanner's
// probes), and a repeated request then costs a hash and a compare instead
// of the checks. A request longer than an entry holds is not
// kept. Entries name the checker (and whether the deep checks ran) they
// were found by, so that a new scan never reads an old scan's answers.
class VerdictMemo {
 public:
  using StageAnswer = LineChecker::StageAnswer;
  // Two entries per set, the one used less lately giving way: as many
  // requests are found again as in a table of one entry per set twice the
  // size.
  static constexpr size_t kWays = 2;
  static constexpr size_t kTextBytes = 88;  // an entry fills two cache lines

  // 16,384 sets (4 MiB) on a machine of up to four cores; on more, the
  // tables of all checking threads share about 16 MiB, down to 4,096 sets
  // (1 MiB) each.
  VerdictMemo() : sets_(SetsPerThread()), tags_(sets_ * kWays), lastUsed_(sets_), entries_(sets_ * kWays) {}

  const StageAnswer* Find(uint64_t owner, uint64_t hash, std::string_view request) {
    // Most requests asked about are not kept: a small table of hash bits,
    // which stays in the cache, turns them away without reading an entry.
    const size_t set = hash & (sets_ - 1);
    const uint16_t tag = Tag(hash);
    for (size_t way = 0; way < kWays; ++way) {
      const size_t slot = set * kWays + way;
      if (tags_[slot] != tag) continue;
      const Entry& e = entries_[slot];
      if (e.hash != hash || e.owner != owner || e.size != request.size() ||
          (!request.empty() && std::memcmp(e.text, request.data(), request.size()) != 0))
        continue;  // an empty field may have no storage at all
      lastUsed_[set] = static_cast<uint8_t>(way);
      return &e.answer;
    }
    return nullptr;
  }
  // Brings what Find will read for hash into the cache ahead of time.
  void PrefetchForFind(uint64_t hash) const {
    const size_t set = hash & (sets_ - 1);
    __builtin_prefetch(&tags_[set * kWays]);
    const char* entries = reinterpret_cast<const char*>(&entries_[set * kWays]);
    for (size_t line = 0; line < kWays * sizeof(Entry); line += 64) __builtin_prefetch(entries + line);
  }
  // Brings the entry Keep will write for hash into the cache ahead of time:
  // the table is far larger than the first-level cache, and a block's writes
  // otherwise each wait for their entry.
  void PrefetchForKeep(uint64_t hash) const {
    const char* entry = reinterpret_cast<const char*>(&entries_[Victim(hash & (sets_ - 1))]);
    __builtin_prefetch(entry, 1);
    __builtin_prefetch(entry + 64, 1);
  }
  void Keep(uint64_t owner, uint64_t hash, std::string_view request, const StageAnswer& answer) {
    if (request.size() > kTextBytes) return;
    const size_t set = hash & (sets_ - 1);
    const size_t slot = Victim(set);
    lastUsed_[set] = static_cast<uint8_t>(slot - set * kWays);
    tags_[slot] = Tag(hash);
    Entry& e = entries_[slot];
    e.owner = owner;
    e.hash = hash;
    e.size = static_cast<uint32_t>(request.size());
    e.answer = answer;
    if (!request.empty()) std::memcpy(e.text, request.data(), request.size());
  }

 private:
  struct alignas(64) Entry {
    uint64_t owner = 0;  // 0: empty (serials start at 1)
    uint64_t hash = 0;
    uint32_t size = 0;
    StageAnswer answer;
    char text[kTextBytes];
  };
  static_assert(sizeof(Entry) == 128);
  static_assert(kWays == 2, "Victim() picks the other one of two");
  static uint16_t Tag(uint64_t hash) { return static_cast<uint16_t>(hash >> 48); }
  size_t Victim(size_t set) const { return set * kWays + (1 - lastUsed_[set]); }
  static size_t SetsPerThread() {
    const size_t threads = std::max(1u, std::thread::hardware_concurrency());
    size_t sets = 16384;
    while (sets > 4096 && sets * kWays * sizeof(Entry) * threads > (size_t(16) << 20)) sets /= 2;
    return sets;
  }
  const size_t sets_;  // a power of two
  std::vector<uint16_t> tags_;
  std::vector<uint8_t> lastUsed_;
  std::vector<Entry, HugePageAllocator<Entry>> entries_;
};

bool HasAsciiUpper(std::string_view text) {
  for (char c : text)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

}  // namespace

LineChecker::LineChecker(const LineList& defaultDocuments, PathSet knownPaths, const LineList& patterns,
                         std::shared_ptr<const CompiledPatterns> compiled)
    : known_(std::move(knownPaths)),
      patterns_(compiled ? std::move(compiled) : CompilePatterns(patterns)),
      serial_(nextSerial.fetch_add(1)) {
  // A stored name with an upper-case letter can never equal the end of the
  // lower-cased request.
  for (const std::string& doc : defaultDocuments.Lines())
    if (!doc.empty() && !HasAsciiUpper(doc)) {
      documents_.push_back(doc);
      documentEnds_.set(static_cast<unsigned char>(doc.back()));
    }
}

Verdict LineChecker::CheckRequest(std::string_view request) const {
  const uint32_t first = patterns_->matcher.FindMinimum(request, 2);
  return Exempt(request) ? Verdict{} : Decide(request, PathSet::Hash(request), first);
}

void LineChecker::SetDeepChecks(const DeepChecks* deep) {
  deep_ = deep;
  serial_ = nextSerial.fetch_add(1);
}

LineChecker::Progress LineChecker::RequestStages(std::string_view request, uint64_t hash, uint32_t first,
                                                 bool deep) const {
  if (Exempt(request)) return {};
  const Verdict verdict = Decide(request, hash, first);
  if (verdict.Fires() || !deep) return {{verdict, false}, {}};
  const DeepChecks::DeepProgress found = deep_->CheckUpToRules(request, hash);
  if (found.verdict.Fires()) return {{Verdict{Verdict::kDeep, 0, found.verdict}, false}, {}};
  // Kept with the request's verdicts: a repeated request does not look at its path again.
  return {{Verdict{}, true, PathEncodesPlainCharacter(request)}, found};
}

LineChecker::StageAnswer LineChecker::AfterRules(uint32_t rule, bool encodedPath) {
  if (rule == ExpressionRules::kNone) return {Verdict{}, true, encodedPath};
  return {Verdict{Verdict::kDeep, 0, DeepVerdict{DeepVerdict::kExpression, rule}}, false};
}

namespace {

VerdictMemo& Memo() {
  thread_local VerdictMemo memo;
  return memo;
}

// The answer's verdict, or the request shape's when the answer leaves that to run.
template <typename Method>
Verdict WithShape(const LineChecker::StageAnswer& answer, const DeepChecks* deep, std::string_view request,
                  Method method) {
  // The method field is taken only for the few lines that get this far.
  if (answer.shapeMayRun && deep) {
    const DeepVerdict shape = deep->CheckShape(method(), request);
    if (shape.Fires()) return {Verdict::kDeep, 0, shape};
    if (answer.encodedPath) return {Verdict::kDeep, 0, DeepChecks::EncodedPath(request)};
  }
  return answer.verdict;
}

}  // namespace

template <typename Method>
Verdict LineChecker::BothStages(std::string_view request, Method method, bool deep) const {
  VerdictMemo& memo = Memo();
  deep = deep && deep_;
  const uint64_t owner = MemoOwner(deep);
  const uint64_t hash = PathSet::Hash(request);
  StageAnswer answer;
  if (const StageAnswer* kept = memo.Find(owner, hash, request)) {
    answer = *kept;
  } else {
    const Progress progress = RequestStages(request, hash, patterns_->matcher.FindMinimum(request, 2), deep);
    answer = progress.answer;
    if (!progress.rules.rulesToSee.empty())
      answer = AfterRules(deep_->FirstRule(progress.rules), progress.answer.encodedPath);
    memo.Keep(owner, hash, request, answer);
  }
  return WithShape(answer, deep_, request, method);
}

LineChecker::Ahead LineChecker::LookAhead(std::string_view line, const FieldMap& map) const {
  const std::string_view request = LineField(line, map.request);
  const uint64_t hash = PathSet::Hash(request);
  Memo().PrefetchForFind(hash);
  return {request, hash};
}

Verdict LineChecker::CheckLine(std::string_view line, const Ahead& ahead, const FieldMap& map, bool deep,
                               Batch& batch, uint32_t lineIndex) const {
  const std::string_view request = ahead.request;
  deep = deep && deep_;
  const uint64_t owner = MemoOwner(deep);
  const uint64_t hash = ahead.hash;
  if (const StageAnswer* kept = Memo().Find(owner, hash, request))
    return WithShape(*kept, deep_, request, [&] { return MethodField(line, map, request); });
  batch.waiting_.push_back({lineIndex, line, request, owner, hash, deep, {}, {}});
  batch.requests_.push_back(request);
  return {};
}

void LineChecker::FinishBatch(Batch& batch, const FieldMap& map, std::vector<Fired>& fired) const {
  fired.clear();
  const size_t count = batch.waiting_.size();
  if (count == 0) return;
  // The pattern pass of every waiting request at once, then the checks up
  // to the expression rules, then the rules on all that are left at once.
  VerdictMemo& memo = Memo();
  for (const Batch::Waiting& w : batch.waiting_) known_.Prefetch(w.hash);
  batch.firsts_.resize(count);
  patterns_->matcher.FindMinimumOfMany(batch.requests_.data(), count, batch.firsts_.data());
  bool rulesWait = false;
  for (size_t i = 0; i < count; ++i) {
    Batch::Waiting& w = batch.waiting_[i];
    const Progress progress = RequestStages(w.request, w.hash, batch.firsts_[i], w.deep);
    w.answer = progress.answer;
    if (progress.rules.rulesToSee.empty()) continue;
    const std::string_view also = progress.rules.alsoToSee;
    const std::pair<std::string_view, TextAlphabet> texts[] = {
        {progress.rules.rulesToSee, progress.rules.alphabet},
        {also, also.empty() ? TextAlphabet::kAny : AlphabetOf(also)}};
    for (const auto& [text, alphabet] : texts) {
      if (text.empty()) continue;
      if (alphabet == TextAlphabet::kAny) {
        w.rule = std::min(w.rule, deep_->Rules().MatchEveryRule(text));
      } else {
        w.tickets[w.ticketCount++] = batch.rules_.Add(alphabet, text);
        rulesWait = true;
      }
    }
    if (w.ticketCount == 0) w.answer = AfterRules(w.rule, w.answer.encodedPath);
  }
  if (rulesWait) deep_->Rules().MatchBatch(batch.rules_);
  // The memo's entries are fetched a few requests ahead of their writing:
  // fetched all at once, most would be gone again before they are written.
  constexpr size_t kKeepAhead = 8;
  for (size_t i = 0; i < std::min(count, kKeepAhead); ++i) memo.PrefetchForKeep(batch.waiting_[i].hash);
  for (size_t i = 0; i < count; ++i) {
    if (i + kKeepAhead < count) memo.PrefetchForKeep(batch.waiting_[i + kKeepAhead].hash);
    Batch::Waiting& w = batch.waiting_[i];
    if (w.ticketCount) {
      for (uint8_t t = 0; t < w.ticketCount; ++t) w.rule = std::min(w.rule, batch.rules_.Found(w.tickets[t]));
      w.answer = AfterRules(w.rule, w.answer.encodedPath);
    }
    memo.Keep(w.owner, w.hash, w.request, w.answer);
    const Verdict verdict =
        WithShape(w.answer, deep_, w.request, [&] { return MethodField(w.line, map, w.request); });
    if (verdict.Fires()) fired.push_back({w.lineIndex, w.line, verdict});
  }
  batch.Clear();
}

Verdict LineChecker::CheckFields(std::string_view method, std::string_view request, bool deep) const {
  return BothStages(
      request, [method] { return method; }, deep);
}

Verdict LineChecker::CheckLine(std::string_view line, const FieldMap& map, bool deep) const {
  const std::string_view request = LineField(line, map.request);
  return BothStages(
      request, [&] { return MethodField(line, map, request); }, deep);
}

Verdict LineChecker::Decide(std::string_view request, uint64_t hash, uint32_t first) const {
  if (known_.Contains(request, hash)) return {Verdict::kKnownPath};
  // The built-in tests run only when the pattern list is not empty.
  if (patterns_->descriptions.empty()) return {};
  if (IsFormatStringAttack(request)) return {Verdict::kFormatString};
  if (IsShellCodeAttack(request)) return {Verdict::kShellCode};
  if (IsOverlongRequest(request)) return {Verdict::kOverlong};
  if (first != CaseFoldMatcher::kNone) return {Verdict::kPattern, first - 1};
  return {};
}

std::string_view LineChecker::Description(const Verdict& verdict) const {
  switch (verdict.kind) {
    case Verdict::kKnownPath:
      return "Vulnerability_Scanning";
    case Verdict::kFormatString:
      return "Possible_Format_String_Attack";
    case Verdict::kShellCode:
      return "Possible_Shell_Code_Attack";
    case Verdict::kOverlong:
      return "Buffer_Overflow_Attempt";
    case Verdict::kPattern:
      return patterns_->descriptions[verdict.pattern];
    case Verdict::kDeep:
      return deep_ ? deep_->Description(verdict.deep) : std::string_view();
    case Verdict::kNone:
      break;
  }
  return {};
}

}  // namespace tervane
