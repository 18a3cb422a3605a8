/*
 * Sorts a logged request by its method and the form of its target, and works out host names from
 * absolute URIs. ClassifyRequestShape judges the method first and looks for an absolute http(s)
 * target only when the method settles nothing. PathEncodesPlainCharacter is a separate test whose
 * answer the classifier does not include. SiteHostOf runs AbsoluteFormHost over a sample of
 * requests and picks a dominant host. The functions share only constant tables, so they can be
 * called in any order.
 */
#include "engine/RequestShape.h"

#include <algorithm>
#include <array>

#include "engine/Text.h"

namespace tervane {

namespace {

// The token characters of HTTP; a method is one token.
bool IsTokenChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Only text is folded to lower case, so prefix must be given in lower case or its capitals never
// match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

constexpr std::array<std::string_view, 7> kCommonMethods = {"GET",   "HEAD", "POST",  "OPTIONS",
                                                            "PATCH", "PUT",  "DELETE"};
constexpr std::array<std::string_view, 15> kRareMethods = {
    "TRACE",  "TRACK",  "PROPFIND", "PROPPATCH",  "MKCOL",  "COPY", "MOVE", "LOCK",
    "UNLOCK", "SEARCH", "DEBUG",    "MKCALENDAR", "REPORT", "ACL",  "BIND"};

// Extensions of files a server runs or serves as text: what an attacker
// uploads with PUT (or removes with DELETE), unlike the resources of an API.
constexpr std::array<std::string_view, 19> kWritableScripts = {
    "php", "php3", "php4", "php5", "phtml", "jsp", "jspx", "asp", "aspx", "ashx",
    "asa", "cer",  "txt",  "sh",   "pl",    "py",  "cgi",  "war", "exe"};

// True when the path of request (before "?") ends with one of
// kWritableScripts, perhaps followed by "/" or "::$DATA" (the tricks that
// slip an upload past a server's own script handling).
bool TargetsScript(std::string_view request) {
  std::string_view path = request.substr(0, request.find('?'));
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  if (path.size() > 7 && StartsWithNoCase(path.substr(path.size() - 7), "::$data")) path.remove_suffix(7);
  const size_t dot = path.rfind('.');
  // A slash after the last dot means the dot belongs to a directory: "/v1.2/users" has no
  // extension.
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return false;
  const std::string_view extension = path.substr(dot + 1);
  return std::any_of(kWritableScripts.begin(), kWritableScripts.end(), [&](std::string_view e) {
    // The equal length turns the prefix test into a whole match; without it "phpx" would pass as
    // "php".
    return extension.size() == e.size() && StartsWithNoCase(extension, e);
  });
}

}  // namespace

RequestShape ClassifyRequestShape(std::string_view method, std::string_view request) {
  // A request the server could not split ("-", or binary) fills the method
  // field with its quotes on both sides.
  if (!method.empty() && method.front() == '"') method.remove_prefix(1);
  // The emptiness test is repeated because a field of one lone quote is already empty here.
  if (!method.empty() && method.back() == '"') method.remove_suffix(1);
  // The usual line, answered at once.
  if (!request.empty() && request.front() == '/' && (method == "GET" || method == "POST" || method == "HEAD"))
    return RequestShape::kPlain;
  // "-" is itself a token character, so without this exclusion it would end as kUnknownMethod.
  if (!method.empty() && method != "-") {
    if (!std::all_of(method.begin(), method.end(), IsTokenChar)) return RequestShape::kNonHttpBytes;
    if (method == "CONNECT") return RequestShape::kProxyRequest;
    if (std::find(kRareMethods.begin(), kRareMethods.end(), method) != kRareMethods.end())
      return RequestShape::kRareMethod;
    if ((method == "PUT" || method == "DELETE") && TargetsScript(request)) return RequestShape::kRareMethod;
    // The comparison is case-sensitive: "get" is a valid token but comes out as kUnknownMethod.
    // PUT and DELETE get here when their target is no script.
    if (std::find(kCommonMethods.begin(), kCommonMethods.end(), method) == kCommonMethods.end())
      return RequestShape::kUnknownMethod;
  }
  if (StartsWithNoCase(request, "http://") || StartsWithNoCase(request, "https://"))
    return RequestShape::kProxyRequest;
  return RequestShape::kPlain;
}

bool PathEncodesPlainCharacter(std::string_view request) {
  const std::string_view path = request.substr(0, request.find('?'));
  // Searching on from i + 1 lets a bad escape hide nothing: in "%%2e" the first "%" is skipped and
  // the second decodes to a dot. Decoding is done once, so "%252e" gives "%" and does not count.
  for (size_t i = path.find('%'); i != std::string_view::npos && i + 2 < path.size();
       i = path.find('%', i + 1)) {
    const int high = HexDigitValue(path[i + 1]), low = HexDigitValue(path[i + 2]);
    if (high < 0 || low < 0) continue;
    const char c = static_cast<char>(high * 16 + low);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.') return true;
  }
  return false;
}

std::string AbsoluteFormHost(std::string_view request) {
  size_t start;
  if (StartsWithNoCase(request, "http://"))
    start = 7;
  else if (StartsWithNoCase(request, "https://"))
    start = 8;
  else
    return {};
  std::string_view authority = request.substr(start, request.find_first_of("/?#", start) - start);
  // The user part must go before the port: in "user:pw@host" the last colon would otherwise cut
  // the text down to "user".
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // A colon with "]" after it lies inside an IPv6 literal, so "[::1]" stays whole while
  // "[::1]:8080" loses its port.
  if (const size_t colon = authority.rfind(':');
      colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos)
    authority = authority.substr(0, colon);
  std::string host = LowerCase(authority);
  if (host.rfind("www.", 0) == 0) host.erase(0, 4);
  return host;
}

std::string SiteHostOf(const std::vector<std::string_view>& requests) {
  std::vector<std::string> hosts;
  for (std::string_view request : requests)
    if (std::string host = AbsoluteFormHost(request); !host.empty()) hosts.push_back(std::move(host));
  for (const std::string& host : hosts) {
    const auto count = static_cast<size_t>(std::count(hosts.begin(), hosts.end(), host));
    // The share is taken of all requests, including those without a host: 3 of 6 qualifies, 3 of 7
    // does not (6 < 7). On a tie the host seen first wins.
    if (count >= 3 && count * 2 >= requests.size()) return host;
  }
  return {};
}

std::string_view RequestShapeDescription(RequestShape shape) {
  switch (shape) {
    case RequestShape::kNonHttpBytes:
      return "Non_HTTP_Request";
    case RequestShape::kRareMethod:
      return "Unusual_HTTP_Method";
    case RequestShape::kUnknownMethod:
      return "Unknown_HTTP_Method";
    case RequestShape::kProxyRequest:
      return "Proxy_Request_Attempt";
    case RequestShape::kEncodedPath:
      return "Path_Evasion_Attempt";
    case RequestShape::kPlain:
      break;
  }
  return {};
}

}  // namespace tervane
