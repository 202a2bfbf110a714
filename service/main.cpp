// orvik-school: the demo school service for the Orvik Player client.
//
//   orvik-school [--host ADDR] [--port N] [--fixture FILE] [--media DIR]
//                [--delay MS] [--hang] [--status N] [--malformed]
//                [--drop-half] [--bandwidth BYTES_PER_S] [--fault-path PREFIX]
//
// Listens on 127.0.0.1:8918 by default (--port 0 takes a free port) and says
// on standard output where it listens and which demo account to use. The
// fixture and the media folder default to school.json and media/ in the
// school's data folder (SchoolDataFolder). Ends on SIGINT or SIGTERM.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "service/school_service.h"

namespace {

constexpr int kDefaultPort = 8918;

std::filesystem::path ExecutableFolder() {
  std::error_code failure;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
  return failure ? std::filesystem::current_path() : self.parent_path();
}

// school/ beside the executable (the build tree), else ../share/orvik-school/
// when that holds the fixture (an installed program).
std::filesystem::path SchoolDataFolder() {
  const std::filesystem::path beside = ExecutableFolder() / "school";
  const std::filesystem::path installed = (ExecutableFolder() / ".." / "share" / "orvik-school").lexically_normal();
  std::error_code failure;
  const bool onlyInstalled = !std::filesystem::is_regular_file(beside / "school.json", failure) &&
                             std::filesystem::is_regular_file(installed / "school.json", failure);
  return onlyInstalled ? installed : beside;
}

struct Options {
  std::string host = "127.0.0.1";
  int port = kDefaultPort;
  std::string fixture = (SchoolDataFolder() / "school.json").string();
  std::string media = (SchoolDataFolder() / "media").string();
  FaultPlan faults;
};

bool ParseInt(const std::string& text, long low, long high, long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && errno == 0 && out >= low && out <= high;
}

int Usage(const char* problem) {
  if (problem) std::cerr << "orvik-school: " << problem << "\n";
  std::cerr << "usage: orvik-school [--host ADDR] [--port N] [--fixture FILE] [--media DIR]\n"
               "                    [--delay MS] [--hang] [--status N] [--malformed] [--drop-half]\n"
               "                    [--bandwidth BYTES_PER_S] [--fault-path PREFIX]\n";
  return 2;
}

// Reads the command line into `options`; an empty text means success.
std::string ParseOptions(int argc, char** argv, Options& options) {
  FaultPlan& faults = options.faults;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--hang") {
      faults.hang = true;
    } else if (arg == "--malformed") {
      faults.malformed = true;
    } else if (arg == "--drop-half") {
      faults.dropHalf = true;
    } else {
      if (i + 1 >= argc) return "unknown option, or no value after it: " + arg;
      const std::string value = argv[++i];
      long number = 0;
      bool ok = !value.empty();
      if (arg == "--host") {
        options.host = value;
      } else if (arg == "--fixture") {
        options.fixture = value;
      } else if (arg == "--media") {
        options.media = value;
      } else if (arg == "--fault-path") {
        faults.path = value;
      } else if (arg == "--port") {
        ok = ParseInt(value, 0, 65535, number);
        options.port = static_cast<int>(number);
      } else if (arg == "--delay") {
        ok = ParseInt(value, 0, 600000, number);
        faults.delayMs = static_cast<int>(number);
      } else if (arg == "--status") {
        ok = ParseInt(value, 100, 599, number);
        faults.status = static_cast<int>(number);
      } else if (arg == "--bandwidth") {
        ok = ParseInt(value, 1, 1L << 30, faults.bandwidth);
      } else {
        return "unknown option " + arg;
      }
      if (!ok) return "bad value for " + arg + ": " + value;
    }
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) return Usage(nullptr);
  if (const std::string problem = ParseOptions(argc, argv, options); !problem.empty()) return Usage(problem.c_str());

  std::string error;
  std::optional<School> school = School::Load(options.fixture, error);
  if (!school) {
    std::cerr << "orvik-school: " << error << "\n";
    return 1;
  }
  MediaLibrary media;
  if (!media.Load(options.media, error)) std::cerr << "orvik-school: " << error << " (no media served)\n";
  std::string demoAccount;
  if (!school->Accounts().empty()) {
    demoAccount = school->Accounts().front().username + " / " + school->Accounts().front().password;
  }

  // The signals are taken by sigwait below, not by whichever thread they hit.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  SchoolService service(std::move(*school), std::move(media));
  service.faults().Set(options.faults);
  const int port = service.Start(options.host, options.port);
  if (port < 0) {
    std::cerr << "orvik-school: cannot listen on " << options.host << ":" << options.port << "\n";
    return 1;
  }
  std::cout << "orvik-school: listening on http://" << options.host << ":" << port << "\n";
  if (!demoAccount.empty()) std::cout << "demo account: " << demoAccount << "\n";
  std::cout << std::flush;

  int received = 0;
  sigwait(&stopSignals, &received);
  service.Stop();
  return 0;
}
