// The positions of the seven fields of a log line that the checks read.
#pragma once

#include <cstdint>

namespace tervane {

// 1-based field numbers in a line split at single spaces. Any 32-bit value
// may be stored; only the low 8 bits take effect (see Field()).
struct FieldMap {
  int32_t date = 4;
  int32_t time = 5;
  int32_t ip = 1;
  int32_t method = 6;
  int32_t request = 7;
  int32_t version = 8;
  int32_t status = 9;

  // The Common Log Format positions, the built-in default.
  static constexpr FieldMap CommonLogFormat() { return FieldMap{}; }

  // The field number ExtractField receives for a stored position.
  static constexpr uint8_t Field(int32_t position) { return static_cast<uint8_t>(position & 0xFF); }

  bool operator==(const FieldMap&) const = default;
};

// The name under which the built-in default is shown and compared.
inline constexpr const char* kCommonLogFormat = "Common Log Format";

}  // namespace tervane
