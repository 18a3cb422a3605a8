// The deep checks: a second stage for the lines the line checks leave clean.
// They look at the decoded request (RequestNormaliser) and at the request's
// shape, in this order, and the first that fires names the alert:
//   the known-path lookup on the decoded request (the whole request; unless
//   its query is plain words, also the path without the query and the
//   path's tails of two segments or more, so a listed path behind a prefix
//   is found), the pattern list on the decoded
//   request, the expression rules on the decoded request (skipped for a
//   plain request for a static file: letters, digits and "/._-" only, no
//   query, an image, style, script, font or media extension), and the
//   request shape (method, proxy form, non-HTTP bytes).
// Built once per scan, then only read: safe to use from several threads.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ExpressionRules.h"
#include "engine/Matcher.h"
#include "engine/PathSet.h"
#include "engine/RequestShape.h"
#include "engine/Text.h"

namespace tervane {

struct DeepVerdict {
  enum Kind : uint8_t { kNone, kKnownPath, kPattern, kExpression, kShape };
  Kind kind = kNone;
  uint32_t index = 0;  // pattern index, rule index, or the RequestShape value
  DeepVerdict() = default;
  DeepVerdict(Kind k, uint32_t i = 0) : kind(k), index(i) {}
  bool Fires() const { return kind != kNone; }
};

// A pattern list ("pattern description" lines) compiled: its matcher, in
// which id i + 1 names pattern i, and the descriptions by pattern. The line
// checks and the deep checks share one.
struct CompiledPatterns {
  CaseFoldMatcher matcher;
  std::vector<std::string> descriptions;
};
std::shared_ptr<const CompiledPatterns> CompilePatterns(const LineList& patterns);

class DeepChecks {
 public:
  // knownPaths: the known vulnerable paths (as LineChecker takes them);
  // patterns: the "pattern description" lines, as LineChecker takes them;
  // rules: the compiled expression rules. Known paths whose decoded form is
  // too general to name an attack ("/", a lone file name) are left out of
  // the decoded lookup. compiled: CompilePatterns(patterns), when the
  // caller has it already (compiled here otherwise).
  DeepChecks(const PathSet& knownPaths, const LineList& patterns, ExpressionRules rules,
             std::shared_ptr<const CompiledPatterns> compiled = nullptr);
  // Replaces the expression rules (which may compile on another thread
  // while the rest is built); before the checks are shared between threads.
  void SetRules(ExpressionRules rules) { rules_ = std::move(rules); }

  // Runs the deep checks on a line's method and request fields: those of
  // the request alone, then the request shape, then the path's encoding.
  DeepVerdict Check(std::string_view method, std::string_view request) const {
    DeepVerdict verdict = CheckRequest(request);
    if (!verdict.Fires()) verdict = CheckShape(method, request);
    return verdict.Fires() ? verdict : EncodedPath(request);
  }
  // The checks that look at the request field alone (all but the shape).
  DeepVerdict CheckRequest(std::string_view request) const;
  // CheckRequest up to the expression rules: a verdict, or else the decoded
  // request the rules are still to see (empty when they need not: a plain
  // request for a static file, or no rules). The text is valid until the
  // thread's next call.
  // A request whose loose reading differs (RequestNormaliser::Reading::kLoose:
  // backslashes dropped, "%2B" a space, every escape decoded, a comment inside
  // a word dropped) has that reading as a second form for the rules. The
  // first rule that matches either form counts.
  struct DeepProgress {
    DeepVerdict verdict;
    std::string_view rulesToSee;
    std::string_view alsoToSee;                  // the second form, or empty
    TextAlphabet alphabet = TextAlphabet::kAny;  // AlphabetOf(rulesToSee)
  };
  // requestHash: PathSet::Hash(request).
  DeepProgress CheckUpToRules(std::string_view request, uint64_t requestHash) const;
  // The first rule that matches either text of progress (ExpressionRules::kNone for none).
  uint32_t FirstRule(const DeepProgress& progress) const;
  const ExpressionRules& Rules() const { return rules_; }
  // The request-shape check (method, proxy form, non-HTTP bytes).
  DeepVerdict CheckShape(std::string_view method, std::string_view request) const;
  // The verdict of a path that percent-encodes a letter, a digit or a dot
  // (PathEncodesPlainCharacter), or none.
  static DeepVerdict EncodedPath(std::string_view request);
  // The site's own host (SiteHostOf), when its server logs requests in
  // absolute form: a request in absolute form for it is no proxy request.
  // Empty: none. Set before the checks are shared between threads.
  void SetSiteHost(std::string host) { siteHost_ = std::move(host); }
  // The alert's description: "Vulnerability_Scanning", field 2 of the
  // pattern line, the rule's description or the shape's.
  std::string_view Description(const DeepVerdict& verdict) const;

 private:
  // decodedHash: PathSet::Hash(decoded).
  bool KnownDecodedPath(std::string_view decoded, uint64_t decodedHash) const;

  PathSet known_;  // decoded known paths
  PathSet heads_;  // their first segments ("/phpmyadmin" of "/phpmyadmin/setup.php")
  // The first two bytes after the "/" of each head: most segments of a path
  // are turned away here, without hashing them.
  std::bitset<65536> headStarts_;
  std::string siteHost_;
  std::shared_ptr<const CompiledPatterns> patterns_;
  ExpressionRules rules_;
};

}  // namespace tervane
