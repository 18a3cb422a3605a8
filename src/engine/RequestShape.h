// Request-shape checks: what the method and the form of a request say about
// it, whatever its path. A site rarely serves WebDAV or debugging methods, a
// request for an absolute URI asks the server to act as a proxy, and bytes
// that are no HTTP method at all come from TLS, SMB or RDP clients knocking
// on the web port. No client needs to percent-encode a letter, a digit or
// a dot, and browsers never do: a path that does ("/%2egit/config",
// "/admi%6e/") slips past filters that compare it as written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tervane {

enum class RequestShape : uint8_t {
  kPlain,          // nothing to say
  kNonHttpBytes,   // the method field holds bytes no method has (escaped binary, "=", ...)
  kRareMethod,     // TRACE, TRACK, DEBUG, WebDAV; PUT or DELETE of a script or text file
  kUnknownMethod,  // a well-formed method no server defines
  kProxyRequest,   // CONNECT, or an absolute http(s) URI as the request
  kEncodedPath,    // PathEncodesPlainCharacter (not given by ClassifyRequestShape)
};

// The shape of a request. method is the method field as logged (the quote
// marks of the Common Log Format around it are skipped; an empty field or
// "-", a connection that sent nothing, says nothing); request is the
// request field. Never fails.
RequestShape ClassifyRequestShape(std::string_view method, std::string_view request);

// Whether the path of request (up to its query) percent-encodes a letter, a
// digit or a dot. Hyphens, underscores and tildes do not count: old encoders
// escape them ("/%7Euser/", "/menu%5fen.jpg"). It depends on the request
// alone, so callers keep its answer with the request's other verdicts.
bool PathEncodesPlainCharacter(std::string_view request);
// The alert description of a shape ("" for kPlain).
std::string_view RequestShapeDescription(RequestShape shape);

// The host a request in absolute form names ("http://User@WWW.Example.org:8080/a"
// gives "example.org"): lower case, without user, port and a leading "www.";
// empty for a request in any other form.
std::string AbsoluteFormHost(std::string_view request);

// The site's own host when a log's server writes its requests in absolute
// form: the host that at least half of requests (and three or more) name,
// or empty. requests: the request fields of the log's first lines.
std::string SiteHostOf(const std::vector<std::string_view>& requests);

}  // namespace tervane
