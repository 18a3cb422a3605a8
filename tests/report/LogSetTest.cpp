#include <gtest/gtest.h>

#include "engine/Text.h"
#include "report/LogSet.h"
#include "support/TempDir.h"

namespace tervane::report {
namespace {

TEST(LogSetTest, RotatedSetsComeOldestFirst) {
  test::TempDir dir;
  for (const char* name : {"access.log", "access.log.1", "access.log.2.gz", "access.log.10.gz", "error.log",
                           "error.log.1", ".hidden", "other-20261009.gz", "other-20261010", "other"})
    dir.Write(name, "");
  dir.Write("sub/access.log", "");
  const std::string d = dir.Path();
  std::string folder = d.substr(0, d.size() - 1);  // given without the slash
  EXPECT_EQ(ExpandLogArguments({folder}),
            (std::vector<std::string>{d + "access.log.10.gz", d + "access.log.2.gz", d + "access.log.1",
                                      d + "access.log", d + "error.log.1", d + "error.log",
                                      d + "other-20261009.gz", d + "other-20261010", d + "other"}));
  // Named files: sets in the order of their first file, each oldest first
  // (a shell's access.log* gives access.log, .1, .10.gz, .2.gz).
  EXPECT_EQ(
      ExpandLogArguments({"b.log", "a.log", "a.log.1", "a.log.10.gz", "a.log.2.gz", "-", "b.log.1"}),
      (std::vector<std::string>{"b.log.1", "b.log", "a.log.10.gz", "a.log.2.gz", "a.log.1", "a.log", "-"}));
}

TEST(LogSetTest, SplitsRotationSuffixes) {
  EXPECT_EQ(SplitRotation("/v/access.log.3.gz").set, "/v/access.log");
  EXPECT_EQ(SplitRotation("/v/access.log.3.gz").order, -3);
  EXPECT_EQ(SplitRotation("/v/access.log").order, INT64_MAX);
  EXPECT_EQ(SplitRotation("/v/access.log.gz").set, "/v/access.log");
  EXPECT_EQ(SplitRotation("/v.1/access").set, "/v.1/access");  // a dot of the folder is no suffix
  EXPECT_LT(SplitRotation("x-20261009").order, SplitRotation("x-20261010").order);
}

}  // namespace
}  // namespace tervane::report
