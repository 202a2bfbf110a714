/*
 * Builds sample videos, serves them over HTTP on the loopback address and waits for transfers
 * while working off the UI queue on the calling thread. MediaServer writes its files before the
 * service loads them, and a restart keeps the port, so URLs handed out earlier stay good.
 * Transfers append to a ReportLog, which RunTransfer polls between rounds of queue work; the log's
 * lock lets both sides use it at once.
 */
#include "tests/download/transfer/transfer_fixture.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "ui/runtime/ui_runtime.h"
#include "ui/runtime/ui_thread.h"

std::string SampleBytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // An xorshift generator, so the same seed gives the same bytes again. A state of 0 would stay 0
  // for good; seeds 1 and 2 start elsewhere.
  std::uint32_t state = 2463534242u ^ (seed * 2654435761u);
  for (char& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<char>(state);
  }
  // A lesson video begins with an MP4 box, which the transfer looks for.
  constexpr std::string_view kFileTypeBox(
      "\0\0\0\x18"
      "ftyp",
      8);
  // Overwrites instead of inserting, so the size stays as asked; a size of 3 takes the box's first
  // 3 bytes.
  bytes.replace(0, std::min(size, kFileTypeBox.size()), kFileTypeBox.substr(0, std::min(size, kFileTypeBox.size())));
  return bytes;
}

MediaServer::MediaServer(const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : files) WriteBytes(media_.File(name), bytes);
  Start();
}

void MediaServer::Replace(const std::string& name, const std::string& bytes) {
  // The old service must let go of the port before Start binds it again. Faults are reached
  // through the service, so set them after a Replace, not before.
  service_.reset();
  WriteBytes(media_.File(name), bytes);
  Start();
}

void MediaServer::Start() {
  std::string error;
  std::optional<School> school = School::Load(NET_FIXTURES "school.json", error);
  MediaLibrary media;
  if (!school || !media.Load(media_.path().string(), error)) throw std::runtime_error(error);
  service_ = std::make_unique<SchoolService>(std::move(*school), std::move(media));
  // At first port_ is 0, which lets the system pick a free port; a restart then asks for the port
  // returned here.
  port_ = service_->Start("127.0.0.1", port_);
  if (port_ < 0) throw std::runtime_error("the media service cannot listen");
}

std::string MediaServer::Url(const std::string& name) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/media/" + name;
}

int MediaServer::RequestsFor(const std::string& name) const {
  int count = 0;
  for (const Json::Value& entry : service_->log().Entries()) count += entry["path"].asString() == "/media/" + name;
  return count;
}

std::vector<int> ReportLog::Outcomes() const {
  std::vector<int> outcomes;
  for (const Entry& entry : entries()) {
    if (entry.event == kTransferFinished || entry.event == kTransferFailed) outcomes.push_back(entry.event);
  }
  return outcomes;
}

std::int64_t ReportLog::Received() const {
  const std::vector<Entry> all = entries();
  return all.empty() ? 0 : all.back().report.received;
}

bool ServeUntil(const std::function<bool()>& done, std::chrono::seconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    UiRuntime::ProcessPendingMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

bool ServeQueued() {
  const auto marker = std::make_shared<bool>(false);
  // Once the marker has run, so has what was queued before it. It is shared so that it outlives
  // this call if the wait gives up first.
  return PostToUi(UiGuard::Always(), [marker] { *marker = true; }) && ServeUntil([&marker] { return *marker; });
}

int RunTransfer(const std::string& url, const std::string& path, ReportLog& reports) {
  TransferHandle handle = CreateTransfer(url, path, reports.Sink());
  StartTransfer(handle);
  ServeUntil([&reports] { return !reports.Outcomes().empty(); });
  DestroyTransfer(&handle);
  const std::vector<int> outcomes = reports.Outcomes();
  return outcomes.empty() ? 0 : outcomes.back();
}
