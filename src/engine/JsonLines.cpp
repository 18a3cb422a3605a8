// JSON lines (Caddy, Traefik, nginx with escape=json): one object per line,
// read with simdjson's DOM parser, which picks the fastest kernel the machine
// runs at run time (the on-demand front end is fixed when compiling, and
// would fall back to its portable kernel without -march flags).
#include <simdjson.h>

#include "engine/LogFormat.h"
#include "engine/LogFormatParts.h"
#include "engine/Text.h"

namespace tervane {

namespace logformat {

struct JsonScratch {
  simdjson::dom::parser parser;
  std::string padded;
};

namespace {

// Copies text behind what storage holds; the caller reserved the room, so
// earlier views into storage stay valid.
std::string_view Stash(std::string& storage, std::string_view text) {
  if (storage.size() + text.size() > storage.capacity()) return {};
  const size_t at = storage.size();
  storage.append(text);
  return std::string_view(storage).substr(at);
}

bool ReadObject(const std::vector<JsonNode>& nodes, simdjson::dom::object object, RawFields& raw,
                std::string& storage) {
  for (const simdjson::dom::key_value_pair member : object) {
    const JsonNode* node = nullptr;
    for (const JsonNode& n : nodes)
      if (n.name == member.key) node = &n;
    if (!node) continue;
    const simdjson::dom::element value = member.value;
    if (!node->children.empty()) {
      simdjson::dom::object inner;
      if (value.get_object().get(inner) == simdjson::SUCCESS) ReadObject(node->children, inner, raw, storage);
      continue;
    }
    char number[32];
    std::string_view text;
    switch (value.type()) {
      case simdjson::dom::element_type::STRING:
        text = value.get_string().value_unsafe();
        break;
      case simdjson::dom::element_type::INT64:
        text =
            std::string_view(number, std::snprintf(number, sizeof number, "%lld",
                                                   static_cast<long long>(value.get_int64().value_unsafe())));
        break;
      case simdjson::dom::element_type::UINT64:
        text = std::string_view(
            number, std::snprintf(number, sizeof number, "%llu",
                                  static_cast<unsigned long long>(value.get_uint64().value_unsafe())));
        break;
      case simdjson::dom::element_type::DOUBLE:
        // Epoch seconds with a fraction ("ts": 1646861401.5241024): milliseconds are enough.
        text = std::string_view(
            number, std::snprintf(number, sizeof number, "%.3f", value.get_double().value_unsafe()));
        break;
      default:
        continue;  // null, true, an array: nothing to show
    }
    raw.Set(node->role, Stash(storage, text));
  }
  return true;
}

}  // namespace

void AddJsonPath(JsonPlan& plan, std::string_view path, Role role) {
  std::vector<JsonNode>* level = &plan;
  for (;;) {
    const size_t dot = path.find('.');
    const std::string_view name = path.substr(0, dot);
    if (name.empty()) throw Error("json: an empty key name in a key path");
    JsonNode* node = nullptr;
    for (JsonNode& n : *level)
      if (n.name == name) node = &n;
    if (!node) {
      level->push_back({std::string(name), kSkip, {}});
      node = &level->back();
    }
    if (dot == std::string_view::npos) {
      if (!node->children.empty() || (node->role != kSkip && node->role != role))
        throw Error("json: the key \"" + std::string(name) + "\" is named for two fields");
      node->role = role;
      return;
    }
    if (node->role != kSkip)
      throw Error("json: the key \"" + std::string(name) + "\" is named for two fields");
    level = &node->children;
    path.remove_prefix(dot + 1);
  }
}

bool ReadJsonLine(const JsonPlan& plan, std::string_view line, RawFields& raw, std::string& storage,
                  JsonScratch& scratch) {
  // The parser reads up to SIMDJSON_PADDING bytes past the text.
  scratch.padded.resize(line.size() + simdjson::SIMDJSON_PADDING);
  if (!line.empty()) std::memcpy(scratch.padded.data(), line.data(), line.size());
  std::memset(scratch.padded.data() + line.size(), ' ', simdjson::SIMDJSON_PADDING);
  simdjson::dom::element document;
  if (scratch.parser.parse(scratch.padded.data(), line.size(), false).get(document)) return false;
  simdjson::dom::object object;
  if (document.get_object().get(object)) return false;
  return ReadObject(plan, object, raw, storage);
}

}  // namespace logformat

// Here rather than beside LogFormat: the JSON scratch is complete only here.
ReadContext::ReadContext(const LogFormat& format) : format_(format) { SetFieldsDirective({}); }
ReadContext::~ReadContext() = default;

logformat::JsonScratch& logformat::ScratchIn(std::unique_ptr<JsonScratch>& slot) {
  if (!slot) slot = std::make_unique<JsonScratch>();
  return *slot;
}

}  // namespace tervane
