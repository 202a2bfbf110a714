/*
 * Holds the three service addresses in one struct under one lock and decides which text may
 * replace them. LoadServiceHosts runs the environment and then the command line through Apply, so
 * an option overwrites a variable; SetServiceHosts takes a whole set or nothing. Both normalise
 * first and take the lock only to store, and the getters hand out copies.
 */
#include "net/service_hosts.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>

#include "net/web_address.h"

namespace {

std::mutex hostsLock;
ServiceHosts hosts{kDemoServiceAddress, kDemoServiceAddress, std::string(kDemoServiceAddress) + "/"};

// A setting is put into the URLs of requests as it is: a web address without
// blanks or control characters.
bool IsWebUrlSetting(std::string_view url) {
  if (!IsWebAddress(url)) return false;
  for (const char c : url) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xE8 would otherwise be negative
    // and fail the test as a control character.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

// Drops a run of final slashes, not just one; PageSetting below keeps them.
std::optional<std::string> HostSetting(std::string value) {
  if (!IsWebUrlSetting(value)) return std::nullopt;
  while (value.ends_with('/')) value.pop_back();
  return value;
}

std::optional<std::string> PageSetting(std::string value) {
  if (!IsWebUrlSetting(value)) return std::nullopt;
  return value;
}

// One setting with its option and variable names.
struct Setting {
  const char* option;
  const char* variable;
  std::string ServiceHosts::*field;
  std::optional<std::string> (*normalise)(std::string);
};

const Setting kSettings[] = {
    {"--api-host", "ORVIK_API_HOST", &ServiceHosts::apiHost, HostSetting},
    {"--web-host", "ORVIK_WEB_HOST", &ServiceHosts::webHost, HostSetting},
    {"--home-page", "ORVIK_HOME_PAGE", &ServiceHosts::homePage, PageSetting},
};

void Apply(const Setting& setting, const std::string& value, const std::string& source, std::string* error, bool& ok) {
  const std::optional<std::string> normal = setting.normalise(value);
  if (normal) {
    const std::lock_guard<std::mutex> hold(hostsLock);
    hosts.*setting.field = *normal;
    return;
  }
  // ok is only ever lowered here, so a good value that comes later cannot hide an earlier bad one.
  ok = false;
  if (error) *error += source + ": not an http or https URL: \"" + value + "\"\n";
}

}  // namespace

bool LoadServiceHosts(int& argc, char** argv, std::string* error) {
  bool ok = true;
  for (const Setting& setting : kSettings) {
    if (const char* value = std::getenv(setting.variable); value && *value) {
      Apply(setting, value, setting.variable, error, ok);
    }
  }
  int kept = argc > 0 ? 1 : 0;
  for (int i = kept; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const Setting* matched = nullptr;
    std::optional<std::string> value;
    for (const Setting& setting : kSettings) {
      const std::string_view option = setting.option;
      if (arg == option) {
        matched = &setting;
        // The next argument is taken as the value whatever it looks like, even another option;
        // with none left, value stays empty and the error below is reported.
        if (i + 1 < argc) value = argv[++i];
      } else if (arg.starts_with(option) && arg.size() > option.size() && arg[option.size()] == '=') {
        matched = &setting;
        value = std::string(arg.substr(option.size() + 1));
      }
      if (matched) break;
    }
    if (!matched) {
      // kept never passes i, so closing the gaps in place overwrites only arguments already
      // handled: with an option and its value at 1 and 2, argument 3 moves to 1.
      argv[kept++] = argv[i];
    } else if (value) {
      Apply(*matched, *value, matched->option, error, ok);
    } else {
      ok = false;
      if (error) *error += std::string(matched->option) + ": a URL must follow\n";
    }
  }
  argc = kept;
  // argv must have room for argc + 1 pointers, as main's has; the null marks the end of the
  // shortened list.
  if (argv) argv[kept] = nullptr;
  return ok;
}

bool SetServiceHosts(const ServiceHosts& wanted) {
  const std::optional<std::string> api = HostSetting(wanted.apiHost);
  const std::optional<std::string> web = HostSetting(wanted.webHost);
  const std::optional<std::string> home = PageSetting(wanted.homePage);
  if (!api || !web || !home) return false;
  const std::lock_guard<std::mutex> hold(hostsLock);
  hosts = {*api, *web, *home};
  return true;
}

ServiceHosts GetServiceHosts() {
  const std::lock_guard<std::mutex> hold(hostsLock);
  return hosts;
}

std::string ApiHost() { return GetServiceHosts().apiHost; }
std::string WebHost() { return GetServiceHosts().webHost; }
std::string HomePage() { return GetServiceHosts().homePage; }
