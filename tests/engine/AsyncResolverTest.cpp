// Background reverse lookups against a real DNS server on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/AsyncResolver.h"
#include "engine/HostNameCache.h"
#include "engine/Text.h"
#include "support/DnsServer.h"

namespace tervane {
namespace {

using test::DnsServer;
using namespace std::chrono_literals;

// Collects until every submitted address is answered (or a generous bound
// passes, which fails the test rather than hanging it).
std::map<std::string, std::string> CollectAll(HostNameLookups& lookups) {
  std::map<std::string, std::string> names;
  for (int i = 0; lookups.Outstanding() > 0 && i < 3000; ++i) {
    lookups.WaitForAnswers(10ms);
    for (HostAnswer& a : lookups.Collect()) EXPECT_TRUE(names.emplace(a.address, a.name).second) << a.address;
  }
  EXPECT_EQ(lookups.Outstanding(), 0u);
  return names;
}

DnsSettings ServerSettings(const DnsServer& server, std::chrono::milliseconds timeout = 600ms) {
  DnsSettings settings;
  settings.server = server.Address();
  settings.timeout = timeout;
  return settings;
}

TEST(AsyncResolver, AnswersAsTheServerDoesAndAsksEachAddressOnce) {
  struct Case {
    const char* address;
    const char* action;
    double delayMs;
    const char* name;  // what the lookup must give
  };
  const Case cases[] = {
      {"192.0.2.1", "name:one.example", 0, "one.example"},
      {"192.0.2.2", "name:slow.example", 200, "slow.example"},  // within a try's time
      {"192.0.2.3", "nxdomain", 0, ""},
      {"192.0.2.4", "servfail", 0, ""},
      {"192.0.2.5", "never", 0, ""},
      {"192.0.2.6", "name:late.example", 2000, ""},  // after the timeout: as if none
      {"2001:db8::7", "name:six.example", 20, "six.example"},
  };
  std::vector<DnsServer::Rule> rules;
  for (const Case& c : cases) rules.push_back({c.address, c.action, c.delayMs});
  DnsServer server(rules);
  AsyncResolver resolver(ServerSettings(server));
  for (const Case& c : cases) resolver.Submit(c.address);
  // Spellings of an address already asked, texts that are no address, repeats.
  for (const char* text : {"2001:DB8:0::7", "192.0.2.1", "", "www.example.com", "999.1.1.1", "1.2.3"})
    resolver.Submit(text);

  std::map<std::string, std::string> names = CollectAll(resolver);
  for (const Case& c : cases) EXPECT_EQ(names[c.address], c.name) << c.address;
  EXPECT_EQ(names["2001:DB8:0::7"], "six.example");
  for (const char* text : {"", "www.example.com", "999.1.1.1", "1.2.3"})
    EXPECT_EQ(names.at(text), "") << text;
  EXPECT_EQ(names.size(), std::size(cases) + 5);

  std::vector<std::string> asked = server.Asked();
  for (const char* once : {"192.0.2.1", "192.0.2.2", "192.0.2.3", "2001:db8::7"})
    EXPECT_EQ(std::count(asked.begin(), asked.end(), once), 1) << once;
  // Silence is asked again (one retry), and never after the lookup gave up.
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "192.0.2.5"), 2);
  EXPECT_EQ(resolver.GetCounts().timedOut, 2u);
}

TEST(AsyncResolver, ConsultsTheHostsFileFirst) {
  std::ifstream hosts("/etc/hosts");
  std::string line, expected;
  while (expected.empty() && std::getline(hosts, line)) {
    std::istringstream fields(line);
    std::string address, name;
    if (fields >> address >> name && address == "127.0.0.1") expected = name;
  }
  if (expected.empty()) GTEST_SKIP() << "/etc/hosts names no 127.0.0.1";
  DnsServer server({}, "name:from.dns");
  AsyncResolver resolver(ServerSettings(server));
  resolver.Submit("127.0.0.1");
  EXPECT_EQ(CollectAll(resolver)["127.0.0.1"], expected);
  EXPECT_TRUE(server.Asked().empty());
}

TEST(AsyncResolver, HundredsInFlight) {
  DnsServer server({}, "name", 100);
  DnsSettings settings = ServerSettings(server, 5000ms);
  settings.maxInFlight = 300;
  AsyncResolver resolver(settings);
  std::vector<std::string> addresses;
  for (int i = 0; i < 1500; ++i)
    addresses.push_back("10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250));
  for (const std::string& a : addresses) resolver.Submit(a);
  std::map<std::string, std::string> names = CollectAll(resolver);
  ASSERT_EQ(names.size(), addresses.size());
  for (const std::string& a : addresses) {
    std::string expected = "host-" + a + ".test";
    std::replace(expected.begin(), expected.end() - 5, '.', '-');
    EXPECT_EQ(names[a], expected);
  }
  EXPECT_EQ(resolver.GetCounts().asked, addresses.size());
  EXPECT_EQ(resolver.GetCounts().timedOut, 0u);
}

TEST(AsyncResolver, ACacheFromAnEarlierScanAnswersWithoutAsking) {
  DnsServer server({{"192.0.2.1", "name:one.example"}, {"192.0.2.3", "nxdomain"}, {"192.0.2.4", "servfail"}});
  HostNameCache cache;
  {
    AsyncResolver first(ServerSettings(server), &cache);
    for (const char* a : {"192.0.2.1", "192.0.2.3", "192.0.2.4"}) first.Submit(a);
    CollectAll(first);
  }
  const size_t askedBefore = server.Asked().size();
  AsyncResolver second(ServerSettings(server), &cache);
  second.Submit("192.0.2.1");
  second.Submit("192.0.2.3");
  std::map<std::string, std::string> names = CollectAll(second);
  EXPECT_EQ(names["192.0.2.1"], "one.example");
  EXPECT_EQ(names["192.0.2.3"], "");
  EXPECT_EQ(second.GetCounts().asked, 0u);
  // A server failure is no lasting answer: asked again next time.
  second.Submit("192.0.2.4");
  CollectAll(second);
  EXPECT_EQ(second.GetCounts().asked, 1u);
  EXPECT_GT(server.Asked().size(), askedBefore);
}

TEST(AsyncResolver, EndsAtOnceWithLookupsUnderWay) {
  DnsServer server({}, "never");
  std::atomic<int> notified{0};
  {
    AsyncResolver resolver(ServerSettings(server, 60000ms));
    resolver.SetNotify([&] { ++notified; });
    for (int i = 0; i < 200; ++i) resolver.Submit("10.9.0." + std::to_string(i));
    EXPECT_FALSE(resolver.WaitForAnswers(50ms));
    EXPECT_EQ(resolver.Outstanding(), 200u);
  }
  EXPECT_EQ(notified, 0);
}

// The timeout counts from submission: addresses waiting for a free slot
// behind a silent server give up with the ones in flight, unasked.
TEST(AsyncResolver, WaitingForASlotCountsAgainstTheTimeout) {
  DnsServer server({}, "never");
  DnsSettings settings = ServerSettings(server, 300ms);
  settings.maxInFlight = 10;
  AsyncResolver resolver(settings);
  for (int i = 0; i < 100; ++i) resolver.Submit("10.8.0." + std::to_string(i));
  std::map<std::string, std::string> names = CollectAll(resolver);
  EXPECT_EQ(names.size(), 100u);
  for (const auto& [address, name] : names) EXPECT_EQ(name, "") << address;
  EXPECT_EQ(resolver.GetCounts().asked, 10u);
  EXPECT_EQ(resolver.GetCounts().timedOut, 100u);
}

TEST(AsyncResolver, RefusesAServerThatIsNoAddress) {
  for (const char* text :
       {"", "dns.example", "1.2.3.4:", "1.2.3.4:0", "1.2.3.4:65536", "1.2.3.4:53x", "[::1", "[::1]x"}) {
    EXPECT_THROW(ParseDnsServer(text), Error) << text;
    DnsSettings settings;
    settings.server = text;
    if (*text) {
      EXPECT_THROW(AsyncResolver{settings}, Error) << text;
    }
  }
  EXPECT_EQ(ParseDnsServer("127.0.0.1"), "127.0.0.1:53");
  EXPECT_EQ(ParseDnsServer("127.0.0.1:5353"), "127.0.0.1:5353");
  EXPECT_EQ(ParseDnsServer("::1"), "[::1]:53");
  EXPECT_EQ(ParseDnsServer("[::1]:5353"), "[::1]:5353");
}

TEST(ImmediateLookups, AnswersEachTextOnceAtOnce) {
  std::vector<std::string> asked;
  auto lookups = ImmediateLookups([&](const std::string& a) {
    asked.push_back(a);
    return a == "1.1.1.1" ? std::string("one") : std::string();
  });
  lookups->Submit("1.1.1.1");
  lookups->Submit("2.2.2.2");
  lookups->Submit("1.1.1.1");
  EXPECT_TRUE(lookups->Ready());
  EXPECT_EQ(lookups->Outstanding(), 2u);
  std::vector<HostAnswer> answers = lookups->Collect();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].name, "one");
  EXPECT_EQ(answers[1].name, "");
  EXPECT_EQ(lookups->Outstanding(), 0u);
  EXPECT_EQ(asked.size(), 2u);
}

}  // namespace
}  // namespace tervane
