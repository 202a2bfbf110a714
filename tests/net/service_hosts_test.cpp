// Host settings from the command line and the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "net/service_hosts.h"
#include "net/service_requests.h"

namespace {

// Feeds LoadServiceHosts made-up command lines and environment variables and reads the outcome
// through ApiHost, WebHost and HomePage. The hosts are shared by the whole process, so each test
// starts from the demo addresses and puts the earlier hosts back at its end. Load also returns the
// arguments left over, because recognised options are taken out of argv.
class ServiceHostsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = GetServiceHosts();
    SetServiceHosts({kDemoServiceAddress, kDemoServiceAddress, std::string(kDemoServiceAddress) + "/"});
  }
  void TearDown() override {
    // The environment outlives a test, so a variable left set would change the results of later
    // ones.
    for (const char* name : {"ORVIK_API_HOST", "ORVIK_WEB_HOST", "ORVIK_HOME_PAGE"}) unsetenv(name);
    SetServiceHosts(saved);
  }

  // Runs LoadServiceHosts on `args` (after a program name); returns what stays.
  std::vector<std::string> Load(std::vector<std::string> args, bool expectOk, std::string* error = nullptr) {
    args.insert(args.begin(), "orvik-player");
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here on.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    std::string message;
    EXPECT_EQ(LoadServiceHosts(argc, argv.data(), &message), expectOk) << message;
    if (error) *error = message;
    // argc now counts only the arguments left, and argv must still end with a null pointer there,
    // as it does for main.
    EXPECT_EQ(argv[argc], nullptr);
    return {argv.begin() + 1, argv.begin() + argc};
  }

  ServiceHosts saved;
};

TEST_F(ServiceHostsTest, DefaultsToTheDemoServiceOnThisMachine) {
  EXPECT_EQ(Load({}, true), std::vector<std::string>{});
  EXPECT_EQ(ApiHost(), "http://127.0.0.1:8918");
  EXPECT_EQ(WebHost(), "http://127.0.0.1:8918");
  EXPECT_EQ(HomePage(), "http://127.0.0.1:8918/");
  EXPECT_EQ(AgreementPageUrl(), "http://127.0.0.1:8918/course/home/protocol/");
}

TEST_F(ServiceHostsTest, OptionsWinOverTheEnvironmentAndAreRemoved) {
  setenv("ORVIK_API_HOST", "http://env-api", 1);
  setenv("ORVIK_WEB_HOST", "https://env-web/", 1);
  const auto rest =
      Load({"--skin", "x", "--api-host", "https://api.school/", "--home-page=http://www.school/index"}, true);
  // Both spellings, "--api-host value" and "--home-page=value", are removed with their values;
  // unknown options stay in order.
  EXPECT_EQ(rest, (std::vector<std::string>{"--skin", "x"}));
  EXPECT_EQ(ApiHost(), "https://api.school");
  // No option names the web host, so the environment decides. Hosts lose the closing slash.
  EXPECT_EQ(WebHost(), "https://env-web");
  EXPECT_EQ(HomePage(), "http://www.school/index");
}

TEST_F(ServiceHostsTest, ValuesThatAreNotWebUrlsAreRefused) {
  for (const char* bad : {"ftp://school", "FTP://school", "school.test", "http://", "HTTPS://", "http://a b",
                          "Https://a\tb", "file:", "file:///etc/passwd", "-x", ""}) {
    std::string error;
    Load({"--api-host", bad}, false, &error);
    EXPECT_NE(error.find("--api-host"), std::string::npos) << bad;
    // A refused value leaves the earlier host in place.
    EXPECT_EQ(ApiHost(), "http://127.0.0.1:8918") << bad;
  }
  std::string error;
  // An option at the end without its value is an error, yet it is still removed.
  EXPECT_EQ(Load({"--web-host"}, false, &error), std::vector<std::string>{});
  EXPECT_NE(error.find("--web-host"), std::string::npos);
}

TEST_F(ServiceHostsTest, SchemeIsTakenInAnyLetterCase) {
  struct Case {
    const char* value;
    const char* host;  // as a host setting keeps it
  };
  const Case cases[] = {
      {"HTTP://API.SCHOOL/", "HTTP://API.SCHOOL"},
      {"Https://api.school", "Https://api.school"},
      {"hTtP://api.school:8080//", "hTtP://api.school:8080"},
  };
  for (const Case& c : cases) {
    // The same value goes to both settings: the host loses all closing slashes, even two, while
    // the home page is kept letter for letter.
    EXPECT_EQ(Load({"--api-host", c.value, "--home-page", c.value}, true), std::vector<std::string>{}) << c.value;
    EXPECT_EQ(ApiHost(), c.host);
    EXPECT_EQ(HomePage(), c.value);
    EXPECT_TRUE(SetServiceHosts({c.value, c.value, c.value})) << c.value;
    EXPECT_EQ(WebHost(), c.host);
  }
}

}  // namespace
