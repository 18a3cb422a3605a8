#include "engine/DeepChecks.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/FieldToolkit.h"
#include "engine/RequestNormaliser.h"
#include "engine/RuleAlphabet.h"

namespace tervane {

namespace {

// A decoded known path that is fit for the decoded lookup: one that names
// something beyond the root, so that neither a stray encoded byte nor a
// suffix of an ordinary path lands on it.
bool SpecificEnough(std::string_view decoded) {
  if (decoded.size() < 4 || decoded.front() != '/') return false;
  return decoded.find_first_not_of("/. ") != std::string_view::npos;
}

// A plain request for a static file: only letters, digits and "/._-", no
// query, and a file extension of images, styles, scripts, fonts or media.
// Such requests make up most of a log, and no expression rule looks for an
// attack in them, so they skip the rules (the known-path lookup still runs).
// alphabet: AlphabetOf(decoded).
bool PlainStaticFile(std::string_view decoded, TextAlphabet alphabet) {
  static constexpr std::string_view kExtensions[] = {
      "js",    "css", "png", "jpg", "jpeg", "gif", "svg",  "ico", "webp", "avif", "bmp", "woff",
      "woff2", "ttf", "eot", "otf", "map",  "mp4", "webm", "mp3", "ogg",  "wav",  "m4a", "m4v"};
  struct FileBytes {
    bool ok[256] = {};
    constexpr FileBytes() {
      for (int c = 'a'; c <= 'z'; ++c) ok[c] = true;
      for (int c = '0'; c <= '9'; ++c) ok[c] = true;
      ok['/'] = ok['.'] = ok['_'] = ok['-'] = true;
    }
  };
  static constexpr FileBytes kFileBytes;
  if (alphabet != TextAlphabet::kPlain || decoded.empty()) return false;
  const auto* dot = static_cast<const char*>(memrchr(decoded.data(), '.', decoded.size()));
  if (!dot) return false;
  const std::string_view extension(dot + 1, static_cast<size_t>(decoded.data() + decoded.size() - dot - 1));
  if (std::find(std::begin(kExtensions), std::end(kExtensions), extension) == std::end(kExtensions))
    return false;
  // A name or folder that starts with a dot ("/.env.production.jpg") is
  // no page's asset: the rules look at it.
  char previous = 0;
  for (char c : decoded) {
    if (!kFileBytes.ok[static_cast<unsigned char>(c)] || (c == '.' && (previous == '.' || previous == '/')))
      return false;
    previous = c;
  }
  return true;
}

// The key of a path segment ("/abc...") in the table of the first two bytes
// of the listed heads.
size_t HeadKey(std::string_view segment) {
  const auto first = static_cast<unsigned char>(segment.size() > 1 ? segment[1] : 0);
  const auto second = static_cast<unsigned char>(segment.size() > 2 ? segment[2] : 0);
  return static_cast<size_t>(first) << 8 | second;
}

}  // namespace

std::shared_ptr<const CompiledPatterns> CompilePatterns(const LineList& patterns) {
  auto compiled = std::make_shared<CompiledPatterns>();
  compiled->descriptions.reserve(patterns.Count());
  for (size_t i = 0; i < patterns.Count(); ++i) {
    compiled->matcher.Add(ExtractFieldView(patterns[i], ' ', 1), static_cast<uint32_t>(i + 1));
    compiled->descriptions.emplace_back(ExtractFieldView(patterns[i], ' ', 2));
  }
  compiled->matcher.Compile();
  return compiled;
}

DeepChecks::DeepChecks(const PathSet& knownPaths, const LineList& patterns, ExpressionRules rules,
                       std::shared_ptr<const CompiledPatterns> compiled)
    : patterns_(compiled ? std::move(compiled) : CompilePatterns(patterns)), rules_(std::move(rules)) {
  RequestNormaliser normaliser;
  for (size_t i = 0; i < knownPaths.Size(); ++i) {
    std::string_view decoded = normaliser.Normalise(knownPaths.Member(i));
    if (SpecificEnough(decoded)) known_.Insert(decoded);
  }
  for (size_t i = 0; i < known_.Size(); ++i) {
    const std::string_view path = known_.Member(i);
    const size_t slash = path.find('/', 1);
    if (slash != std::string_view::npos) {
      heads_.Insert(path.substr(0, slash));
      headStarts_.set(HeadKey(path.substr(0, slash)));
    }
  }
}

bool DeepChecks::KnownDecodedPath(std::string_view decoded, uint64_t decodedHash) const {
  if (known_.Empty()) return false;
  if (known_.Contains(decoded, decodedHash)) return true;
  // A site that runs a listed program calls it with ordinary queries
  // ("/server-status?auto"): the path alone counts only when the query is
  // more than plain words, and the path's tails only then or without one.
  const size_t question = decoded.find('?');
  const std::string_view path = decoded.substr(0, question);
  if (question != std::string_view::npos && IsPlainText(decoded.substr(question + 1))) return false;
  if (path.size() != decoded.size() && known_.Contains(path)) return true;
  // A tail counts only when it is a listed path of two segments or more:
  // a bare file name ("/settings.php") behind a prefix is too common. Most
  // tails start with a segment that no listed path starts with.
  size_t slash = path.find('/', 1);
  while (slash != std::string_view::npos) {
    const size_t next = path.find('/', slash + 1);
    if (next == std::string_view::npos) break;
    const std::string_view segment = path.substr(slash, next - slash);
    if (headStarts_.test(HeadKey(segment)) && heads_.Contains(segment) && known_.Contains(path.substr(slash)))
      return true;
    slash = next;
  }
  return false;
}

DeepVerdict DeepChecks::CheckRequest(std::string_view request) const {
  const DeepProgress progress = CheckUpToRules(request, PathSet::Hash(request));
  if (progress.verdict.Fires() || progress.rulesToSee.empty()) return progress.verdict;
  const uint32_t rule = FirstRule(progress);
  return rule != ExpressionRules::kNone ? DeepVerdict{DeepVerdict::kExpression, rule} : DeepVerdict{};
}

uint32_t DeepChecks::FirstRule(const DeepProgress& progress) const {
  const uint32_t rule =
      progress.rulesToSee.empty() ? ExpressionRules::kNone : rules_.Match(progress.rulesToSee);
  return progress.alsoToSee.empty() ? rule : std::min(rule, rules_.Match(progress.alsoToSee));
}

DeepChecks::DeepProgress DeepChecks::CheckUpToRules(std::string_view request, uint64_t requestHash) const {
  thread_local RequestNormaliser normaliser;
  const std::string_view decoded = normaliser.Normalise(request);
  // Most requests decode to themselves, and their hash is known.
  const bool same = decoded.data() == request.data() && decoded.size() == request.size();
  if (KnownDecodedPath(decoded, same ? requestHash : PathSet::Hash(decoded)))
    return {{DeepVerdict::kKnownPath}, {}, {}};
  // The patterns were written for requests as clients send them, where a
  // single round of percent-encoding is ordinary (a search for "a < b");
  // they see the decoded request only when it was encoded to evade them.
  if (!patterns_->matcher.Empty() && normaliser.Evasive()) {
    const uint32_t first = patterns_->matcher.FindMinimum(decoded, 2);
    if (first != CaseFoldMatcher::kNone) return {{DeepVerdict::kPattern, first - 1}, {}, {}};
  }
  if (PlainStaticFile(decoded, normaliser.Alphabet()) || rules_.Size() == 0) return {};
  if (!normaliser.LooseReadingDiffers()) return {{}, decoded, {}, normaliser.Alphabet()};
  thread_local RequestNormaliser loose(RequestNormaliser::Reading::kLoose);
  return {{}, decoded, loose.Normalise(request), normaliser.Alphabet()};
}

DeepVerdict DeepChecks::CheckShape(std::string_view method, std::string_view request) const {
  const RequestShape shape = ClassifyRequestShape(method, request);
  if (shape == RequestShape::kPlain) return {};
  // Some servers log every request of their own site in absolute form.
  if (shape == RequestShape::kProxyRequest && !siteHost_.empty() && AbsoluteFormHost(request) == siteHost_)
    return {};
  return {DeepVerdict::kShape, static_cast<uint32_t>(shape)};
}

DeepVerdict DeepChecks::EncodedPath(std::string_view request) {
  if (!PathEncodesPlainCharacter(request)) return {};
  return {DeepVerdict::kShape, static_cast<uint32_t>(RequestShape::kEncodedPath)};
}

std::string_view DeepChecks::Description(const DeepVerdict& verdict) const {
  switch (verdict.kind) {
    case DeepVerdict::kKnownPath:
      return "Vulnerability_Scanning";
    case DeepVerdict::kPattern:
      return patterns_->descriptions[verdict.index];
    case DeepVerdict::kExpression:
      return rules_.Rule(verdict.index).description;
    case DeepVerdict::kShape:
      return RequestShapeDescription(static_cast<RequestShape>(verdict.index));
    case DeepVerdict::kNone:
      break;
  }
  return {};
}

}  // namespace tervane
