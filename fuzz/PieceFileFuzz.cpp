// Random bytes as a piece file: the reader either refuses them with an Error
// or gives a piece that writes back to bytes it reads the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cli/PieceFile.h"
#include "engine/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tervane::cli::Piece piece;
  try {
    piece = tervane::cli::PieceFromBytes(bytes, "fuzz");
  } catch (const tervane::Error&) {
    return 0;
  }
  const std::string again = tervane::cli::PieceToBytes(piece);
  if (tervane::cli::PieceToBytes(tervane::cli::PieceFromBytes(again, "again")) != again) std::abort();
  return 0;
}
