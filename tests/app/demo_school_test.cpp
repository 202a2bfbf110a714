// The client starts the demo school when nothing answers at its address, and
// only then; the school stops with the client's handle.
#include "app/demo_school.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "net/service_hosts.h"

namespace {

// A loopback socket; bound to `port` (0: a free one) and listening when asked.
struct LoopbackSocket {
  // The fd member's initialiser opens the socket before this body runs, so the options and the
  // bind act on an open descriptor.
  explicit LoopbackSocket(int port = 0, bool listening = false) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (listening) listen(fd, 4);
  }
  ~LoopbackSocket() { close(fd); }
  // With port 0 the kernel picks the number during bind, so it is read back from the socket and
  // turned into host byte order.
  int Port() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
  }
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  bool bound = false;
};

// The temporary lives until the return value is computed: the port is read while the socket holds
// it and released before the caller uses it.
int FreePort() { return LoopbackSocket().Port(); }

// The client binds to a loopback port of its own, then connects; its destructor closes the
// connection again, whatever the result.
bool Answers(int port) {
  LoopbackSocket client;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return connect(client.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

TEST(DemoSchool, StartsWhenSilentAndStopsWithItsHandle) {
  const int port = FreePort();
  ASSERT_FALSE(Answers(port));
  {
    const auto school = DemoSchool::StartIfSilent(ORVIK_SCHOOL, port);
    ASSERT_NE(school, nullptr);
    // The start does not wait for the school to listen; this test does.
    bool listening = false;
    // The condition stores each attempt's result, so the loop ends at the first success with
    // listening true; 600 tries 50 ms apart allow at least 30 seconds.
    for (int i = 0; i < 600 && !(listening = Answers(port)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(listening);
  }
  // Tried once, without a wait, so the handle's destructor must not return before the port is
  // closed.
  EXPECT_FALSE(Answers(port)) << "the school still listens after its handle went";
}

TEST(DemoSchool, NamesTheAccountOfItsFixtureOnceItListens) {
  const auto school = DemoSchool::StartIfSilent(ORVIK_SCHOOL, FreePort());
  ASSERT_NE(school, nullptr);
  std::promise<DemoAccount> named;
  // The wait below blocks this thread, so the account must arrive from another thread or within
  // this call. A second call would make set_value throw.
  school->WhenAccountKnown([&named](const DemoAccount& account) { named.set_value(account); });
  std::future<DemoAccount> account = named.get_future();
  ASSERT_EQ(account.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_EQ(account.get(), (DemoAccount{"zhangsan", "qelo2024"}));
  // Asked again, it is known at once.
  DemoAccount again;
  // Nothing waits here: the callback has to run before WhenAccountKnown returns.
  school->WhenAccountKnown([&again](const DemoAccount& known) { again = known; });
  EXPECT_EQ(again.name, "zhangsan");
}

TEST(DemoSchool, OnlyTheAccountLineNamesAnAccount) {
  const struct {
    const char* line;
    // The first " / " parts name from password, so "张 三 / a / b" gives "张 三" and "a / b"; an empty
    // half gives no account.
    std::optional<DemoAccount> account;
  } cases[] = {
      {"demo account: zhangsan / qelo2024", DemoAccount{"zhangsan", "qelo2024"}},
      {"demo account: 张 三 / a / b", DemoAccount{"张 三", "a / b"}},
      {"orvik-school: listening on http://127.0.0.1:8918", std::nullopt},
      {"demo account: zhangsan", std::nullopt},
      {"demo account:  / qelo2024", std::nullopt},
      {"demo account: zhangsan / ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DemoAccountOf(c.line), c.account) << c.line;
}

TEST(DemoSchool, StartsNothingWhenSomethingAnswersOrTheSchoolCannotRun) {
  // The kernel completes connections to a listening socket by itself, so this one answers without
  // an accept.
  const LoopbackSocket busy(0, true);
  ASSERT_TRUE(busy.bound);
  EXPECT_EQ(DemoSchool::StartIfSilent(ORVIK_SCHOOL, busy.Port()), nullptr);

  const struct {
    const char* program;
    const char* why;
  } cases[] = {
      {"/nonexistent/orvik-school", "missing"},
      {"/etc/passwd", "not a program"},
  };
  for (const auto& c : cases) {
    // A fresh silent port for each case leaves the program itself as the reason for the null
    // handle.
    const int port = FreePort();
    EXPECT_EQ(DemoSchool::StartIfSilent(c.program, port), nullptr) << c.why;
    EXPECT_FALSE(Answers(port)) << c.why;
  }
}

TEST(DemoSchool, NotStartedForAnotherSchool) {
  // This port is fixed, so a foreign listener would fail the last check.
  if (Answers(kDemoServicePort)) GTEST_SKIP() << "something listens on the demo port of this machine";
  ASSERT_TRUE(SetServiceHosts({"http://school.example", "http://school.example", "http://school.example/"}));
  // The folder holds the real school program, so a null result cannot come from a missing one.
  const std::string schoolFolder = std::filesystem::path(ORVIK_SCHOOL).parent_path().string();
  EXPECT_EQ(StartDemoSchoolWhenNeeded(schoolFolder), nullptr);
  EXPECT_FALSE(Answers(kDemoServicePort));
}

}  // namespace
