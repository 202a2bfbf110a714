/*
 * Gives network tests a real service to talk to, plus small file helpers. The service's
 * constructor writes a clip of predictable bytes into a temporary folder, loads the school fixture
 * and that folder, then moves both into a service on a loopback port. The clip must be written
 * before the folder is loaded. A failed load or start throws.
 */
#include "tests/net/test_service.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvik-net-XXXXXX").string();
  // mkdtemp replaces the Xs in place, so the pattern holds the created folder's name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ClipBytes() {
  std::string bytes;
  // Seven is odd, so the values repeat only after 256 bytes: byte 37 is 259 % 256 = 3. A slice
  // misplaced by fewer than 256 bytes therefore differs.
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>((i * 7) % 256);
  return bytes;
}

TestService::TestService() {
  WriteBytes(media_.File("clip.bin"), ClipBytes());
  std::string error;
  std::optional<School> school = School::Load(NET_FIXTURES "school.json", error);
  MediaLibrary media;
  if (!school || !media.Load(media_.path().string(), error)) throw std::runtime_error(error);
  service_ = std::make_unique<SchoolService>(std::move(*school), std::move(media));
  port_ = service_->Start("127.0.0.1", 0);
  if (port_ < 0) throw std::runtime_error("the test service cannot listen");
}

int ClosedPort() {
  const int sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(sock, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  close(sock);  // bound, never listened on: connections to it are refused
  return ntohs(address.sin_port);
}
