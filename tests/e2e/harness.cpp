/*
 * Runs the player and the school service as child processes inside a temporary folder tree and
 * drives the player over a Unix socket with one-line text requests answered in JSON. A sandbox
 * comes first, as it supplies the paths; the school must be up next, because the player's command
 * line takes the base address read from the school's output. Clicks, typing and window lookups all
 * go through Ask, which opens a new connection per request. Waiting is done by polling in
 * WaitUntil, with process state kept by Process. The sandbox has to outlive the player, which
 * holds a reference to it.
 */
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "net/http_client.h"
#include "store/documents.h"

extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Splits at the first "=" only, so "A=b=c" gives the name "A" and the value "b=c".
std::map<std::string, std::string> ParentEnvironment() {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  return variables;
}

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode) {
  // The stream is a temporary that closes at the end of this statement, so the bytes are written
  // out before the mode is set.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  ::chmod(path.c_str(), mode);
}

// A connection to the player's automation channel, or -1.
int Connect(const std::string& path) {
  // Close-on-exec keeps the descriptor out of child processes started while a request is open.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most one byte less than the array holds; the zeroed structure then supplies the
  // ending null.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  // Bounds a single recv in Ask to 30 seconds, so a player that accepts but stays silent cannot
  // hang the test.
  timeval limit{kPatience.count(), 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return fd;
}

// Counts UTF-8 characters by skipping continuation bytes, which have the form 10xxxxxx: "第三讲" is 9
// bytes but gives 3.
size_t CharacterCount(const std::string& utf8) {
  size_t count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) {
  const auto deadline = Clock::now() + patience;
  while (!done()) {
    // Checked only after `done` has failed, so the condition is tried at least once even with no
    // patience. The time spent inside `done` itself is not cut short.
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string, so callers can poll for output that
  // does not exist yet.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Sandbox::Sandbox() {
  // mkdtemp replaces the six X's in this string in place, which gives parallel runs separate
  // folders.
  std::string pattern = (std::filesystem::temp_directory_path() / "orvik-e2e-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  root_ = pattern + "/";
  for (const char* folder : {"work", "home", "runtime", "bin"}) ::mkdir((root_ + folder).c_str(), 0700);
  WriteFile(bin() + "xdg-open",
            "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\"; done >> '" + browserLog() + "'\n",
            0700);
}

Sandbox::~Sandbox() {
  // The error code overload reports failure without throwing a filesystem error out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::vector<std::string> Sandbox::FilesContaining(const std::string& text) const {
  std::vector<std::string> found;
  auto look = [&](const std::filesystem::path& file) {
    if (ReadFile(file.string()).find(text) != std::string::npos) found.push_back(file.string());
  };
  for (const std::string& folder : {work(), home()}) {
    std::error_code failure;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, failure)) {
      if (entry.is_regular_file()) look(entry.path());
    }
  }
  // The output file lies in the root, outside both folders walked above, so it is searched
  // separately.
  look(playerOutput());
  return found;
}

std::string FindFileNamed(const std::string& folder, const std::string& name) {
  std::error_code failure;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, failure)) {
    // The whole file name must match: "52001" does not find "52001.dl.cfg". With several matches
    // the first one met wins, in no set order.
    if (entry.is_regular_file() && entry.path().filename() == name) return entry.path().string();
  }
  return {};
}

Process::Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment,
                 const std::string& folder, const std::string& output) {
  std::map<std::string, std::string> variables = ParentEnvironment();
  // Given variables replace inherited ones of the same name; the rest of the parent's environment
  // passes through.
  for (const auto& [name, value] : environment) variables[name] = value;
  std::vector<std::string> envText;
  for (const auto& [name, value] : variables) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  // Pointers are taken only once envText is complete, since a growing vector would move the
  // strings and leave them dangling.
  for (std::string& entry : envText) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& arg : args) argp.push_back(arg.data());
  argp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order added, so a relative output path would be opened inside
  // `folder`.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // Appending keeps what an earlier process wrote, so players started one after another in a
  // sandbox share one log.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int failed = posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + argv[0]);
}

Process::~Process() {
  // Once the child has been reaped its id may belong to another process, so no signal is sent
  // then.
  if (!Running()) return;
  ::kill(pid_, SIGKILL);
  Wait();
}

bool Process::Running() {
  if (status_ != -1) return false;
  int status = 0;
  // waitpid hands over the status of an ended child only once. It is stored here, and -1 in
  // status_ means the end has not been seen yet.
  if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
  return status_ == -1;
}

int Process::Wait(std::chrono::milliseconds patience) {
  WaitUntil([this] { return !Running(); }, patience);
  // This is the raw wait status, to be read with WIFEXITED and WEXITSTATUS: exit code 1 is not
  // returned as 1.
  return status_;
}

void Process::Stop() {
  if (!Running()) return;
  ::kill(pid_, SIGTERM);
  // A child still running after the default patience is killed, so Stop does not depend on SIGTERM
  // being obeyed.
  if (Wait() == -1) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
}

namespace {

std::vector<std::string> SchoolCommand(const std::string& program, const std::vector<std::string>& options) {
  // Port 0 lets the system choose a free port, so the constructor has to learn the real one from
  // the output.
  std::vector<std::string> command = {program.empty() ? ORVIK_SCHOOL : program, "--host", "127.0.0.1", "--port", "0"};
  command.insert(command.end(), options.begin(), options.end());
  return command;
}

}  // namespace

School::School(const Sandbox& sandbox, const std::string& program, const std::vector<std::string>& options)
    : output_(sandbox.root() + "school.out"), process_(SchoolCommand(program, options), {}, sandbox.root(), output_) {
  const std::string marker = "listening on ";
  // Waiting for a newline avoids reading a half-written address; a school that exits early ends
  // the wait at once.
  WaitUntil([&] { return ReadFile(output_).find('\n') != std::string::npos || !process_.Running(); });
  const std::string text = ReadFile(output_);
  const size_t at = text.find(marker);
  if (at == std::string::npos) throw std::runtime_error("orvik-school did not start: " + text);
  // Takes the text between marker and line end: with the marker at 0 and the newline at 34, 34 - 0
  // - 13 leaves 21 characters.
  base_ = text.substr(at + marker.size(), text.find('\n', at) - at - marker.size());
}

void School::SetFaults(const std::string& plan) {
  std::string body;
  HttpPostToFile(base_ + "/control/faults", plan, output_ + ".faults", 0, &body);
}

void LogIn(Player& player, const std::string& name, const std::string& password) {
  // A failed ASSERT returns from this function only; the calling test goes on unless it checks for
  // the failure.
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("login"); })) << ReadFile(player.stderrFile());
  player.Retype("login", "accountedit", name);
  player.Retype("login", "pwdedit", password);
  player.Click("login", "denglu");
  ASSERT_TRUE(WaitUntil([&] { return player.IsVisible("Qelo网校"); }));
}

bool BusyMarkShown(Player& player) {
  const Json::Value windows = player.Ask("windows")["windows"];  // kept: the loop reads into it
  for (const Json::Value& window : windows) {
    if (window["class"] == "busymark" && window["visible"].asBool()) return true;
  }
  return false;
}

bool ClassPageShown(Player& player) { return player.IsVisible("class1") && !BusyMarkShown(player); }

namespace {

std::map<std::string, std::string> PlayerEnvironment(const Sandbox& sandbox,
                                                     const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> environment = {
      {"HOME", sandbox.home()},
      {"XDG_CONFIG_HOME", sandbox.home() + ".config"},
      {"XDG_DATA_HOME", sandbox.home() + ".local/share"},
      {"XDG_CACHE_HOME", sandbox.home() + ".cache"},
      {"XDG_STATE_HOME", sandbox.home() + ".local/state"},
      {"XDG_RUNTIME_DIR", sandbox.root() + "runtime"},
      {"QT_QPA_PLATFORM", "offscreen"},
      {"ORVIK_QUIET_AUDIO", "1"},
      {"ORVIK_STALL_MONITOR", "1"},
      {"ORVIK_AUTOMATION", sandbox.channel()},
      {"LANG", "C.UTF-8"},
      {"LC_ALL", "C.UTF-8"},
      // No session bus unless a test gives one: the
      // desktop the tests run on is left alone.
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + sandbox.root() + "no-bus"},
      {"PATH", sandbox.bin() + ":" + ParentEnvironment()["PATH"]}};
  // Applied last, so a test can replace any default above, such as the channel or the bus address.
  for (const auto& [name, value] : extra) environment[name] = value;
  return environment;
}

}  // namespace

Player::Player(const Sandbox& sandbox, const std::string& schoolBase, const std::map<std::string, std::string>& extra,
               const std::string& program)
    : sandbox_(sandbox),
      output_(sandbox.playerOutput()),
      process_({program.empty() ? ORVIK_PLAYER : program, "--api-host", schoolBase, "--web-host", schoolBase,
                "--home-page", schoolBase + "/"},
               PlayerEnvironment(sandbox, extra), sandbox.work(), output_) {}

Json::Value Player::Ask(const std::string& request) {
  int fd = -1;
  // Retries while the player has not opened its socket yet, and gives up early if the process has
  // ended.
  WaitUntil([&] { return (fd = Connect(sandbox_.channel())) >= 0 || !process_.Running(); });
  if (fd < 0) return Json::Value();
  const std::string line = request + "\n";
  ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
  std::string answer;
  char chunk[4096];
  // An answer may arrive in several pieces, so reading goes on until its newline; a closed
  // connection, an error or the timeout also ends it.
  while (answer.find('\n') == std::string::npos) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    answer.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  Json::Value value;
  ParseDocumentText(answer, value);
  return value;
}

Json::Value Player::Window(const std::string& className) {
  const Json::Value windows = Ask("windows")["windows"];
  for (const Json::Value& window : windows) {
    if (window["class"].asString() == className) return window;
  }
  return Json::Value();
}

// A window missing from the list comes back as null, whose "visible" member reads as false.
bool Player::IsVisible(const std::string& className) { return Window(className)["visible"].asBool(); }

Json::Value Player::Control(const std::string& className, const std::string& name) {
  return Ask("get " + className + " " + name);
}

void Player::Click(const std::string& className, const std::string& name) {
  const Json::Value answer = Ask("click " + className + " " + name);
  // EXPECT records a refused click without stopping the test, and the message carries the player's
  // answer.
  EXPECT_TRUE(answer["ok"].asBool()) << "click " << className << " " << name << ": " << answer.toStyledString();
}

void Player::Retype(const std::string& className, const std::string& name, const std::string& text) {
  Click(className, name);
  // Moves the caret behind the text, so that one Backspace per character empties the edit wherever
  // the click put it.
  Ask("key " + className + " End");
  const size_t length = CharacterCount(Control(className, name)["text"].asString());
  for (size_t i = 0; i < length; ++i) Ask("key " + className + " Backspace");
  EXPECT_EQ(Control(className, name)["text"].asString(), "");
  if (text.empty()) return;
  EXPECT_TRUE(Ask("type " + className + " " + name + " " + text)["ok"].asBool());
}

Json::Value ReadStoredDocument(const Sandbox& sandbox, const std::string& name) {
  return ReadStoredFile(sandbox, sandbox.work() + name);
}

Json::Value ReadStoredFile(const Sandbox& sandbox, const std::string& path) {
  const std::string output = sandbox.root() + "doc.out";
  // Process appends to its output, so a document left from an earlier call would otherwise stand
  // before the new one.
  std::remove(output.c_str());
  // Standard error goes to the same file, so the tool's own message appears in the failure text
  // below.
  Process doc({ORVIK_DOC, "show", path}, {}, sandbox.root(), output);
  EXPECT_EQ(doc.Wait(), 0) << ReadFile(output);
  Json::Value value;
  EXPECT_TRUE(ParseDocumentText(ReadFile(output), value)) << ReadFile(output);
  return value;
}

}  // namespace e2e
