// The folder of the running program: the programs, the signature
// containers, Keys.cfg, Defdoc.cfg and Conf/ all live there.
#pragma once

#include <string>

namespace tervane {

// The running program's folder ending in "/", from /proc/self/exe.
// Throws Error when the link cannot be read (e.g. no /proc mounted).
std::string ProgramFolder();

}  // namespace tervane
