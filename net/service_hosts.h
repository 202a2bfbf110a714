#pragma once
// Where the school lives: the API host that every service request goes to,
// the web host of the pages opened in the browser, and the school's home
// page. Each is a setting: an option of the command line, else a variable of
// the environment, else the demo service on this machine.
//
//   --api-host URL    ORVIK_API_HOST    default http://127.0.0.1:8918
//   --web-host URL    ORVIK_WEB_HOST    default http://127.0.0.1:8918
//   --home-page URL   ORVIK_HOME_PAGE   default http://127.0.0.1:8918/
//
// A value must be an http:// or https:// URL (the scheme in any letter case)
// without blanks; a final "/" of a host is dropped, since the paths of the
// requests begin with one.
// Any thread; the settings are loaded once, before the first window.

#include <string>

inline constexpr const char* kDemoServiceAddress = "http://127.0.0.1:8918";
inline constexpr int kDemoServicePort = 8918;  // the port of kDemoServiceAddress

struct ServiceHosts {
  std::string apiHost;
  std::string webHost;
  std::string homePage;
};

// Reads the environment, then the options (also written --api-host=URL),
// and removes the options from argv. A value that is not an http or https URL
// is reported in `error` (one line per value) and leaves that setting as it
// was; the function then returns false.
bool LoadServiceHosts(int& argc, char** argv, std::string* error);

// Replaces all three settings, normalised; returns false (nothing changed)
// when one is not an http or https URL.
bool SetServiceHosts(const ServiceHosts& hosts);
ServiceHosts GetServiceHosts();

std::string ApiHost();
std::string WebHost();
std::string HomePage();
