#include "engine/RequestShape.h"

#include <algorithm>
#include <array>

namespace tervane {

namespace {

// The token characters of HTTP; a method is one token.
bool IsTokenChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

constexpr std::array<std::string_view, 5> kCommonMethods = {"GET", "HEAD", "POST", "OPTIONS", "PATCH"};
constexpr std::array<std::string_view, 17> kRareMethods = {
    "PUT",  "DELETE", "TRACE",  "TRACK", "PROPFIND",   "PROPPATCH", "MKCOL", "COPY", "MOVE",
    "LOCK", "UNLOCK", "SEARCH", "DEBUG", "MKCALENDAR", "REPORT",    "ACL",   "BIND"};

}  // namespace

RequestShape ClassifyRequestShape(std::string_view method, std::string_view request) {
  // A request the server could not split ("-", or binary) fills the method
  // field with its quotes on both sides.
  if (!method.empty() && method.front() == '"') method.remove_prefix(1);
  if (!method.empty() && method.back() == '"') method.remove_suffix(1);
  if (!method.empty() && method != "-") {
    if (!std::all_of(method.begin(), method.end(), IsTokenChar)) return RequestShape::kNonHttpBytes;
    if (method == "CONNECT") return RequestShape::kProxyRequest;
    if (std::find(kRareMethods.begin(), kRareMethods.end(), method) != kRareMethods.end())
      return RequestShape::kRareMethod;
    if (std::find(kCommonMethods.begin(), kCommonMethods.end(), method) == kCommonMethods.end())
      return RequestShape::kUnknownMethod;
  }
  if (StartsWithNoCase(request, "http://") || StartsWithNoCase(request, "https://"))
    return RequestShape::kProxyRequest;
  return RequestShape::kPlain;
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
    case RequestShape::kPlain:
      break;
  }
  return {};
}

}  // namespace tervane
