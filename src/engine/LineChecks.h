// The checks every log line goes through, compiled once per scan from the
// scan's lists, then only read (and safe to read from several threads).
//
// A line's request field goes through, in order, and the first that fires
// names the line's only alert:
//   the default-document exemption (a plain request for a listed document:
//   no alert at all), the known-path lookup (the whole request, byte
//   for byte), the format-string, shell-code and over-long tests, and the
//   patterns in list order (case-insensitive substrings).
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DeepChecks.h"
#include "engine/FieldMap.h"
#include "engine/Matcher.h"
#include "engine/PathSet.h"
#include "engine/Text.h"

namespace tervane {

// Field n (low 8 bits of a position, counted from 1) of a log line split at
// single spaces; empty when missing.
std::string_view LineField(std::string_view line, int32_t position);

// What fired for a line.
struct Verdict {
  enum Kind : uint8_t { kNone, kKnownPath, kFormatString, kShellCode, kOverlong, kPattern, kDeep };
  Kind kind = kNone;
  uint32_t pattern = 0;  // index in the pattern list, for kPattern
  DeepVerdict deep;      // for kDeep: what the deep checks found
  Verdict() = default;
  Verdict(Kind k, uint32_t p = 0, DeepVerdict d = {}) : kind(k), pattern(p), deep(d) {}
  bool Fires() const { return kind != kNone; }
};

// The three built-in tests, on a request field.
bool IsFormatStringAttack(std::string_view request);  // "%" pieces 2 and 3 one character each
bool IsShellCodeAttack(std::string_view request);     // "x"/"X" pieces 2 and 3 three characters each
bool IsOverlongRequest(std::string_view request);     // more than 1024 bytes

// True when request is a plain request for a default document: lower-cased,
// it holds only letters, digits and "/._-~", no "..", and ends with "/"
// followed by one of names (compared as written, so a name with an upper-case
// letter never matches; empty names never match). A query string, an encoded
// byte or any other character means the request is checked as usual: an
// attacker who appends "index.html" to a payload gains nothing.
bool IsDefaultDocumentRequest(std::string_view request, const std::vector<std::string>& names);

class LineChecker {
 public:
  // defaultDocuments: document names ("Defdoc.cfg"); knownPaths: the known
  // vulnerable paths (a request equal to one fires); patterns: "pattern
  // description" lines, tried in list order.
  // compiled: CompilePatterns(patterns), when the caller has it already
  // (compiled here otherwise).
  LineChecker(const LineList& defaultDocuments, PathSet knownPaths, const LineList& patterns,
              std::shared_ptr<const CompiledPatterns> compiled = nullptr);

  // Runs the checks on a request field (the first stage only).
  Verdict CheckRequest(std::string_view request) const;
  // Both stages on a line's method and request fields: the checks above,
  // then, for a line they leave clean that is no exempt request, the deep
  // checks (when set, and unless deep is false).
  Verdict CheckFields(std::string_view method, std::string_view request, bool deep = true) const;
  // CheckFields on a log line, taking its fields with the map.
  Verdict CheckLine(std::string_view line, const FieldMap& map, bool deep = true) const;
  // The alert's description: "Vulnerability_Scanning", the built-in texts,
  // field 2 of the pattern line as stored, or the deep check's description.
  std::string_view Description(const Verdict& verdict) const;

  // Adds the deep checks as a second stage for the lines the checks above
  // leave clean (nullptr: none). deep must outlive the checker; set it
  // before the checker is shared between threads.
  void SetDeepChecks(const DeepChecks* deep);
  bool HasDeepChecks() const { return deep_ != nullptr; }
  // Whether the default-document exemption holds for request (no check,
  // deep checks included, records an alert for it).
  bool Exempt(std::string_view request) const {
    // Most requests end in a byte no listed name ends in.
    return !request.empty() && documentEnds_.test(static_cast<unsigned char>(AsciiLower(request.back()))) &&
           IsDefaultDocumentRequest(request, documents_);
  }
  // What both stages say of a request field alone: the verdict, and
  // whether the request-shape check (which also looks at the method) is
  // still to run.
  struct StageAnswer {
    Verdict verdict;
    bool shapeMayRun = false;
    bool encodedPath = false;  // with shapeMayRun: the path's encoding fires when the shape does not
  };

  // Checking a block of lines at once. CheckLine with a batch gives the
  // verdict of a line whose request was asked about lately (the per-thread
  // memo of verdicts) and leaves the others waiting, without a verdict yet;
  // FinishBatch then takes all waiting requests through each step together
  // (far cheaper than one by one) and gives the verdicts of those that fire,
  // as (line index, verdict) in line order. Together they give exactly the
  // verdicts CheckLine gives. A batch is cleared by FinishBatch (or Clear,
  // to drop what an interrupted block left).
  class Batch {
   public:
    void Clear() {
      rules_.Clear();
      waiting_.clear();
      requests_.clear();
    }

   private:
    friend class LineChecker;
    struct Waiting {
      uint32_t lineIndex;
      std::string_view line, request;
      uint64_t owner, hash;
      bool deep;
      StageAnswer answer;
      ExpressionBatch::Ticket tickets[2];
      uint8_t ticketCount = 0;     // of texts waiting on the rules
      uint32_t rule = UINT32_MAX;  // the first rule found so far (ExpressionRules::kNone)
    };
    ExpressionBatch rules_;
    std::vector<Waiting> waiting_;
    std::vector<std::string_view> requests_;  // of waiting_, for the pattern pass
    std::vector<uint32_t> firsts_;            // its answers
  };
  // A line's request and its hash, taken a few lines ahead of its check:
  // LookAhead also starts fetching the memo's entry for it, which is then in
  // the cache when CheckLine asks for it.
  struct Ahead {
    std::string_view request;
    uint64_t hash;
  };
  Ahead LookAhead(std::string_view line, const FieldMap& map) const;
  // ahead: LookAhead(line, map). The lines must stay in place until FinishBatch.
  Verdict CheckLine(std::string_view line, const Ahead& ahead, const FieldMap& map, bool deep, Batch& batch,
                    uint32_t lineIndex) const;
  struct Fired {
    uint32_t lineIndex;
    std::string_view line;
    Verdict verdict;
  };
  void FinishBatch(Batch& batch, const FieldMap& map, std::vector<Fired>& fired) const;

 private:
  // The stages up to the expression rules: an answer, or the decoded
  // request the rules are still to see.
  struct Progress {
    StageAnswer answer;
    DeepChecks::DeepProgress rules;  // the texts the rules are still to see (none: empty)
  };
  // first: the pattern pass's answer for request.
  // hash: PathSet::Hash(request).
  Progress RequestStages(std::string_view request, uint64_t hash, uint32_t first, bool deep) const;
  // The answer once the rules gave rule (or kNone).
  // The answer once the expression rules gave rule; encodedPath carries on
  // from the answer before them.
  static StageAnswer AfterRules(uint32_t rule, bool encodedPath);
  template <typename Method>
  Verdict BothStages(std::string_view request, Method method, bool deep) const;
  // The checks after the exemption and the pattern search; first is the matcher's answer.
  Verdict Decide(std::string_view request, uint64_t hash, uint32_t first) const;

  std::vector<std::string> documents_;  // default-document names that can match
  std::bitset<256> documentEnds_;       // the last bytes of documents_
  PathSet known_;                       // request paths
  std::shared_ptr<const CompiledPatterns> patterns_;
  const DeepChecks* deep_ = nullptr;
  // Names this checker's answers in the per-thread memo of verdicts (a new
  // one for every checker and every change of its deep checks).
  uint64_t serial_ = 0;
  // The memo's name for answers found with or without the deep checks.
  uint64_t MemoOwner(bool deep) const { return serial_ * 2 + (deep ? 1 : 0); }
};

}  // namespace tervane
