#include <gtest/gtest.h>

#include <map>

#include "engine/SourceRegistry.h"
#include "support/FakeScan.h"

namespace tervane {
namespace {

using FakeResolver = test::TableResolver;

TEST(SourceRegistry, RegistersEachAddressOnceInTextOrder) {
  FakeResolver resolver;
  resolver.names["9.1.1.1"] = "nine.example";
  SourceRegistry registry;
  EXPECT_EQ(registry.Register("9.1.1.1", resolver), 0);
  EXPECT_EQ(registry.Register("10.0.0.5", resolver), 0);  // sorts ahead of 9...
  EXPECT_EQ(registry.Register("9.1.1.1", resolver), -1);
  EXPECT_EQ(registry.Register("2001:DB8::1", resolver), 1);
  EXPECT_EQ(registry.Register("2001:db8::1", resolver), -1);  // letter case is ignored
  EXPECT_EQ(registry.Register("a=b", resolver), 3);
  EXPECT_EQ(registry.Register("a=b", resolver), -1);  // "=" in an address doesn't defeat the seen check
  EXPECT_EQ(registry.Register("", resolver), 0);
  EXPECT_EQ(registry.Register("", resolver), -1);
  EXPECT_EQ(resolver.asked, (std::vector<std::string>{"9.1.1.1", "10.0.0.5", "2001:DB8::1", "a=b", ""}));
  EXPECT_EQ(registry.ToBytes(), "\r\n10.0.0.5\r\n2001:DB8::1\r\n9.1.1.1 - nine.example\r\na=b\r\n");
  EXPECT_EQ(registry.CountLabel(), "5 IP address(es)");
  registry.Clear();
  EXPECT_EQ(registry.Count(), 0u);
  EXPECT_EQ(registry.CountLabel(), "0 IP address(es)");
  EXPECT_FALSE(registry.IsRegistered("9.1.1.1"));
}

TEST(SourceRegistry, DuplicateEntriesAreKept) {
  SourceRegistry registry;
  registry.AddEntry("b");
  registry.AddEntry("A");
  registry.AddEntry("a");
  EXPECT_EQ(registry.Count(), 3u);
  EXPECT_EQ(registry.Entry(2), "b");
}

TEST(SystemResolver, TextsThatAreNoAddressFindNoName) {
  SystemResolver resolver;
  for (const char* text : {"", "www.example.com", "1.2.3", "999.1.1.1", "-"})
    EXPECT_EQ(resolver.ResolveHostName(text), "") << text;
}

}  // namespace
}  // namespace tervane
