#pragma once
// The one owner of a file descriptor: it closes the descriptor when it goes
// out of scope, so no return path can leak one.
// One owner, one thread at a time.

#include <unistd.h>

#include <utility>

class UniqueFd {
 public:
  UniqueFd() = default;
  // Takes `fd`; a negative value (a failed open) owns nothing.
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  ~UniqueFd() { reset(); }

  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }

  // Gives the descriptor up without closing it; the caller owns it now.
  [[nodiscard]] int release() noexcept { return std::exchange(fd_, -1); }

  // Closes the owned descriptor and takes `fd` instead (taking the same one
  // again closes nothing).
  void reset(int fd = -1) noexcept {
    const int old = std::exchange(fd_, fd);
    if (old >= 0 && old != fd) ::close(old);
  }

  // Closes the descriptor now and reports whether close succeeded, for
  // writes whose data may only fail to reach the disk at close. Not retried
  // on EINTR: on Linux the descriptor is released either way.
  bool close() noexcept {
    const int old = std::exchange(fd_, -1);
    return old >= 0 && ::close(old) == 0;
  }

 private:
  int fd_ = -1;
};
