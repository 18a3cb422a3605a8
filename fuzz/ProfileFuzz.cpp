// Loads random bytes as a format profile: the loader may only succeed or
// fail with tervane::Error, never crash, hang or throw anything else.
//
// The first byte picks how the profile is asked for: by its exact name, or
// in another letter case (the case-insensitive fallback), and the file's
// extension in capitals or not. The rest is the file's content.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/FieldMap.h"
#include "engine/Text.h"
#include "profiles/FormatProfiles.h"

namespace {

// One program folder with a Conf sub-folder for the whole run, removed at
// exit. Held on the heap on purpose: the exit hook must still see it after
// static objects are gone.
const std::string& ProgramDir() {
  static const std::string* dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tervane-profile-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    std::filesystem::create_directories(pattern + "/Conf");
    auto* path = new std::string(pattern + "/");
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ProgramDir(), ec);
    });
    return path;
  }();
  return *dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string& programDir = ProgramDir();

  const std::string fileName = (mode & 1) ? "Fuzz.FMT" : "Fuzz.fmt";
  const std::string entry = (mode & 2) ? "fUZZ" : "Fuzz";
  const std::string path = programDir + "Conf/" + fileName;
  std::remove((programDir + "Conf/Fuzz.fmt").c_str());
  std::remove((programDir + "Conf/Fuzz.FMT").c_str());
  tervane::WriteWholeFile(path, content);

  tervane::FieldMap map;
  std::shared_ptr<const tervane::LogFormat> format;
  try {
    tervane::LoadProfile(programDir, entry, map, &format);
  } catch (const tervane::Error&) {
  }
  (void)tervane::ProfileNameFromPath(std::string(content), "*.fmt");
  return 0;
}
