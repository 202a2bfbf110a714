#pragma once
// A demo school service for tests: the test fixture, a media folder with one
// file of known bytes, on a free loopback port.

#include <filesystem>
#include <memory>
#include <string>

#include "service/school_service.h"

// A fresh folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// The 1000 bytes of "clip.bin" in the test service's media folder.
std::string ClipBytes();

class TestService {
 public:
  TestService();
  SchoolService& service() { return *service_; }
  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  TempFolder media_;
  std::unique_ptr<SchoolService> service_;
  int port_ = -1;
};

// A loopback port that nothing listens on.
int ClosedPort();
