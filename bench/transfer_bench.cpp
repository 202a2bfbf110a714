// Transfer figures, each against the curl command line fetching the same file
// from the same loopback server in the same run. The server is the demo
// school service, orvik-school, serving files generated in a temporary
// folder at start (it holds them in memory). Every download runs in a child process: curl
// -o, timed from its start to its end with its CPU from wait4; or this
// program again with --fetch, which starts its UI runtime and a window for
// the reports, says "ready", and on "go" runs its transfers and answers
// "done" with the CPU seconds they took (the runtime's start is not counted),
// timed from "go" to "done".
//   - one 1 GiB download to disk: throughput against curl's;
//   - four parallel 256 MiB downloads (one process with four transfers
//     against four curls): throughput;
//   - both also against curl with its files flushed to disk when it ends, as
//     a transfer's are before it reports completion, and against the disk
//     alone: dd copying the same bytes from the page cache, flushed at its end;
//   - CPU seconds per GiB of the 1 GiB download against curl's;
//   - resume after kill -9 of a child at a random moment of the 1 GiB
//     download, N trials: files reported complete that differ from the
//     server's bytes, and the share of the bytes on disk at the kills that
//     the next transfers kept (the ranges file's bytes from the start).
// The speed figures are the median of --rounds runs.
//
//   orvik-bench-transfer [--rounds N] [--trials N] [--big-mib N] [--part-mib N]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "download/transfer/resume_records.h"
#include "download/transfer/transfer.h"
#include "ui/runtime/ui_runtime.h"
#include "ui/runtime/ui_thread.h"
#include "ui/runtime/window.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t kMiB = 1 << 20;
constexpr double kGiB = 1024.0 * 1024 * 1024;

// ---- The child: transfers every URL PATH pair and exits 0 when all finished.

// Counts the transfers' outcomes on the UI thread and ends its loop once
// every transfer ended.
class Outcomes {
 public:
  explicit Outcomes(int expected) : expected_(expected) {}
  bool allFinished() const { return finished_ == expected_; }
  TransferReporter Sink() {
    return [this](TransferEvent event, const TransferReport&) {
      if (event != kTransferFinished && event != kTransferFailed) return;
      PostToUi(UiGuard::Always(), [this, event] {
        finished_ += event == kTransferFinished;
        if (++ended_ == expected_) PostQuitMessage(0);
      });
    };
  }

 private:
  int expected_;
  int ended_ = 0;  // UI thread
  int finished_ = 0;
};

double CpuSeconds(const rusage& usage) {
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double OwnCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return CpuSeconds(usage);
}

int RunFetchChild(int argc, char** argv, int first) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  UiRuntime runtime(argc, argv);
  const int count = (argc - first) / 2;
  Outcomes outcomes(count);
  std::printf("ready\n");
  std::fflush(stdout);
  char go[8] = {};
  if (!std::fgets(go, sizeof go, stdin)) return 1;
  const double cpuBefore = OwnCpuSeconds();
  std::vector<TransferHandle> handles;
  for (int i = first; i + 1 < argc; i += 2) handles.push_back(CreateTransfer(argv[i], argv[i + 1], outcomes.Sink()));
  for (const TransferHandle handle : handles) StartTransfer(handle);
  UiRuntime::RunMessageLoop();
  for (TransferHandle& handle : handles) DestroyTransfer(&handle);
  std::printf("done %.6f\n", OwnCpuSeconds() - cpuBefore);
  std::fflush(stdout);
  return outcomes.allFinished() ? 0 : 1;
}

// ---- The parent.

// A fresh folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvik-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  bool valid() const { return !path_.empty(); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct Run {
  double seconds = 0;
  double flushedSeconds = 0;  // curl: until its files were also flushed to disk, as ours are
  double cpuSeconds = 0;
  bool ok = false;
  bool killed = false;  // ended by a signal
};

// A child process; with `talk`, its standard input and output are pipes.
struct Child {
  pid_t pid = -1;
  std::FILE* in = nullptr;   // the child's standard input
  std::FILE* out = nullptr;  // the child's standard output
};

Child Spawn(const std::vector<std::string>& args, bool talk) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int toChild[2] = {-1, -1}, fromChild[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (talk && pipe2(toChild, O_CLOEXEC) == 0 && pipe2(fromChild, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  Child child;
  if (posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (talk) {
    close(toChild[0]);
    close(fromChild[1]);
    child.in = fdopen(toChild[1], "w");
    child.out = fdopen(fromChild[0], "r");
  }
  return child;
}

std::string ReadLine(const Child& child) {
  char line[128] = {};
  return child.out && std::fgets(line, sizeof line, child.out) ? line : "";
}

void Go(const Child& child) {
  std::fputs("go\n", child.in);
  std::fflush(child.in);
}

// Waits for the child; adds its CPU to `run` unless it reports its own.
// False unless it exited with 0.
bool Wait(Child& child, Run& run) {
  int status = 0;
  rusage usage{};
  const bool ended = child.pid > 0 && wait4(child.pid, &status, 0, &usage) == child.pid;
  if (ended && !child.out) run.cpuSeconds += CpuSeconds(usage);
  run.killed = ended && WIFSIGNALED(status);
  if (child.in) std::fclose(child.in);
  if (child.out) std::fclose(child.out);
  child = {};
  return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RemoveDownload(const std::string& path) {
  for (const char* suffix : {"", ".dl.cfg", ".dl.ranges"}) std::filesystem::remove(path + suffix);
}

using Job = std::pair<std::string, std::string>;  // URL, path
using Jobs = std::vector<Job>;

Child StartFetchChild(const std::string& self, const Jobs& jobs) {
  std::vector<std::string> args{self, "--fetch"};
  for (const auto& [url, path] : jobs) args.insert(args.end(), {url, path});
  Child child = Spawn(args, true);
  if (ReadLine(child) != "ready\n") std::fprintf(stderr, "orvik-bench-transfer: the child did not start\n");
  return child;
}

// Runs one command per job at once on fresh targets, timed from the first
// start to the last end.
Run RunTogether(const Jobs& jobs, const std::function<std::vector<std::string>(const Job&)>& command) {
  for (const auto& job : jobs) RemoveDownload(job.second);
  Run run;
  const auto start = Clock::now();
  std::vector<Child> children;
  for (const auto& job : jobs) children.push_back(Spawn(command(job), false));
  run.ok = true;
  for (Child& child : children) run.ok = Wait(child, run) && run.ok;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return run;
}

Run FetchWithCurl(const Jobs& jobs) {
  Run run = RunTogether(jobs, [](const Job& job) {
    return std::vector<std::string>{"curl", "-s", "-S", "-f", "-o", job.second, job.first};
  });
  const auto flushStart = Clock::now();
  for (const auto& job : jobs) {
    const int fd = ::open(job.second.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ::fdatasync(fd) != 0) run.ok = false;
    if (fd >= 0) ::close(fd);
  }
  run.flushedSeconds = run.seconds + std::chrono::duration<double>(Clock::now() - flushStart).count();
  return run;
}

// What the disk alone takes: dd copying the served bytes from the page cache
// to each path, each copy flushed at its end, all at once.
Run CopyWithDd(const Jobs& jobs, const std::string& source) {
  return RunTogether(jobs, [&source](const Job& job) {
    return std::vector<std::string>{"dd", "if=" + source, "of=" + job.second, "bs=4M", "conv=fdatasync", "status=none"};
  });
}

Run FetchWithTransfers(const std::string& self, const Jobs& jobs) {
  for (const auto& job : jobs) RemoveDownload(job.second);
  Run run;
  Child child = StartFetchChild(self, jobs);
  const auto start = Clock::now();
  Go(child);
  const std::string done = ReadLine(child);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.ok = Wait(child, run) && std::sscanf(done.c_str(), "done %lf", &run.cpuSeconds) == 1;
  return run;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  std::vector<char> x(4 * kMiB), y(4 * kMiB);
  while (first && second) {
    first.read(x.data(), static_cast<std::streamsize>(x.size()));
    second.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (first.gcount() != second.gcount() || std::memcmp(x.data(), y.data(), first.gcount()) != 0) return false;
  }
  return first.eof() && second.eof();
}

void WriteSampleFile(const std::string& path, std::int64_t bytes, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::vector<std::uint64_t> block(kMiB / 8);
  std::ofstream out(path, std::ios::binary);
  for (std::int64_t done = 0; done < bytes; done += kMiB) {
    for (auto& word : block) word = random();
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(std::min(kMiB, bytes - done)));
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Comparison {
  double ours = 0;         // median seconds
  double curl = 0;         // median seconds
  double curlFlushed = 0;  // median seconds until curl's files were flushed
  double disk = 0;         // median seconds of dd writing the same bytes to disk
  double oursCpu = 0;      // median CPU seconds
  double curlCpu = 0;
  bool ok = true;
};

// Alternates curl and the transfer component `rounds` times on the same jobs.
Comparison Compare(const std::string& self, int rounds, const Jobs& jobs, const std::string& source) {
  std::vector<double> ours, curl, curlFlushed, disk, oursCpu, curlCpu;
  Comparison result;
  for (int round = 0; round < rounds; ++round) {
    const Run byCurl = FetchWithCurl(jobs);
    const Run byUs = FetchWithTransfers(self, jobs);
    for (const auto& job : jobs) result.ok = result.ok && SameFile(job.second, source);
    const Run byDd = CopyWithDd(jobs, source);
    disk.push_back(byDd.seconds);
    curl.push_back(byCurl.seconds);
    curlFlushed.push_back(byCurl.flushedSeconds);
    curlCpu.push_back(byCurl.cpuSeconds);
    ours.push_back(byUs.seconds);
    oursCpu.push_back(byUs.cpuSeconds);
    result.ok = result.ok && byCurl.ok && byUs.ok && byDd.ok;
  }
  result.ours = Median(ours);
  result.curl = Median(curl);
  result.curlFlushed = Median(curlFlushed);
  result.disk = Median(disk);
  result.oursCpu = Median(oursCpu);
  result.curlCpu = Median(curlCpu);
  for (const auto& job : jobs) RemoveDownload(job.second);
  return result;
}

// A completion counts only once the file is on disk; curl stops at the page
// cache. The same comparison with curl's files flushed when it ends.
void PrintAgainstFlushedCurl(const Comparison& comparison) {
  std::printf("  against curl with its files then flushed to disk: %.3fx\n", comparison.curlFlushed / comparison.ours);
  std::printf("  against the disk alone (dd copying the same bytes from memory, flushed at its end): %.3fx\n",
              comparison.disk / comparison.ours);
}

struct ResumeFigures {
  int killedPartWay = 0;  // the others had finished before the kill
  int completeButDifferent = 0;
  int failed = 0;
  std::int64_t onDisk = 0;  // bytes on disk at the kills
  std::int64_t kept = 0;    // of those, named by the ranges file for the next transfer
};

std::int64_t KeptBytes(const std::string& path, const std::string& url) {
  std::ifstream cfg(path + ".dl.cfg", std::ios::binary), ranges(path + ".dl.ranges", std::ios::binary);
  const std::string originText((std::istreambuf_iterator<char>(cfg)), {});
  const std::string rangesText((std::istreambuf_iterator<char>(ranges)), {});
  const auto origin = ParseOrigin(originText);
  if (!origin || origin->url != url) return 0;
  const auto held = ParseRangesFile(rangesText, origin->total);
  return held ? HeldFromStart(held->ranges) : 0;
}

// Kills a transfer at a random moment within `typicalSeconds`, then lets a
// new one finish the file.
ResumeFigures ResumeAfterKills(const std::string& self, int trials, double typicalSeconds, const std::string& url,
                               const std::string& path, const std::string& source) {
  ResumeFigures figures;
  std::mt19937 random(20261215);
  std::uniform_real_distribution<double> moment(0.0, typicalSeconds);
  for (int trial = 0; trial < trials; ++trial) {
    RemoveDownload(path);
    Child child = StartFetchChild(self, {{url, path}});
    Go(child);
    usleep(static_cast<useconds_t>(moment(random) * 1e6));
    kill(child.pid, SIGKILL);
    Run killed;
    Wait(child, killed);
    if (!killed.killed) continue;
    ++figures.killedPartWay;
    std::error_code missing;
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path, missing));
    if (!missing) figures.onDisk += size;
    figures.kept += KeptBytes(path, url);

    Run resumed;
    Child next = StartFetchChild(self, {{url, path}});
    Go(next);
    ReadLine(next);
    if (!Wait(next, resumed)) {
      ++figures.failed;
    } else if (!SameFile(path, source)) {
      ++figures.completeButDifferent;
    }
  }
  RemoveDownload(path);
  return figures;
}

int ArgValue(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--fetch") == 0) return RunFetchChild(argc, argv, 2);
  const int rounds = std::max(1, ArgValue(argc, argv, "--rounds", 3));
  const int trials = std::max(0, ArgValue(argc, argv, "--trials", 100));
  const std::int64_t bigBytes = ArgValue(argc, argv, "--big-mib", 1024) * kMiB;
  const std::int64_t partBytes = ArgValue(argc, argv, "--part-mib", 256) * kMiB;
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();

  TempFolder media, downloads;
  if (!media.valid() || !downloads.valid()) return 1;
  WriteSampleFile(media.File("big.bin"), bigBytes, 1);
  WriteSampleFile(media.File("part.bin"), partBytes, 2);
  Child server = Spawn({ORVIK_SCHOOL, "--port", "0", "--media", media.path()}, true);
  const std::string listening = ReadLine(server);
  const std::size_t at = listening.find("http://");
  if (at == std::string::npos) {
    std::fprintf(stderr, "orvik-bench-transfer: orvik-school did not start\n");
    return 1;
  }
  const std::string base = listening.substr(at, listening.find_last_not_of("\n") + 1 - at) + "/media/";
  std::printf("server: orvik-school on loopback (%s), files in memory\n", base.c_str());

  const Comparison single = Compare(self, rounds, {{base + "big.bin", downloads.File("big")}}, media.File("big.bin"));
  const double bigGiB = bigBytes / kGiB;
  std::printf("one %.0f MiB download: %.0f MB/s against curl's %.0f MB/s: %.3fx (goal >= 0.95)%s\n",
              bigBytes / double(kMiB), bigBytes / single.ours / 1e6, bigBytes / single.curl / 1e6,
              single.curl / single.ours, single.ok ? "" : "  [A DOWNLOAD FAILED OR DIFFERS]");
  PrintAgainstFlushedCurl(single);
  std::printf("CPU seconds per GiB: %.3f against curl's %.3f: %.3fx (goal <= 1.2)\n", single.oursCpu / bigGiB,
              single.curlCpu / bigGiB, single.oursCpu / single.curlCpu);

  Jobs parallel;
  for (int i = 0; i < 4; ++i) parallel.push_back({base + "part.bin", downloads.File("part" + std::to_string(i))});
  const Comparison four = Compare(self, rounds, parallel, media.File("part.bin"));
  std::printf("four parallel %.0f MiB downloads: %.0f MB/s against four curls' %.0f MB/s: %.3fx (goal >= 0.95)%s\n",
              partBytes / double(kMiB), 4 * partBytes / four.ours / 1e6, 4 * partBytes / four.curl / 1e6,
              four.curl / four.ours, four.ok ? "" : "  [A DOWNLOAD FAILED OR DIFFERS]");
  PrintAgainstFlushedCurl(four);
  std::printf("  CPU seconds per GiB: %.3f against curl's %.3f: %.3fx\n", four.oursCpu / (4 * partBytes / kGiB),
              four.curlCpu / (4 * partBytes / kGiB), four.oursCpu / four.curlCpu);

  if (trials > 0) {
    const ResumeFigures resume =
        ResumeAfterKills(self, trials, single.ours, base + "big.bin", downloads.File("resumed"), media.File("big.bin"));
    std::printf(
        "resume after kill -9, %d trials (%d killed part way): %d reported complete but different (goal 0), "
        "%d failed; %.1f %% of the bytes on disk at the kills kept (goal >= 95)\n",
        trials, resume.killedPartWay, resume.completeButDifferent, resume.failed,
        resume.onDisk > 0 ? 100.0 * resume.kept / resume.onDisk : 100.0);
  }
  kill(server.pid, SIGTERM);
  Run serverRun;
  Wait(server, serverRun);
  return 0;
}
