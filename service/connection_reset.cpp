/*
 * Walks the process's open descriptors, picks the socket whose local and remote ports both match,
 * and puts /dev/null in its place after arming a reset on close.
 */
#include "service/connection_reset.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

int PortOf(const sockaddr_storage& address) {
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  // Equals no real port, so an address of another family never matches.
  return -1;
}

bool Connects(int fd, int localPort, int remotePort) {
  sockaddr_storage local{}, remote{};
  socklen_t localLength = sizeof local, remoteLength = sizeof remote;
  // A descriptor that is no socket, or has no peer, fails one of these calls and counts as no
  // match.
  return getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 && PortOf(local) == localPort &&
         getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remoteLength) == 0 && PortOf(remote) == remotePort;
}

}  // namespace

bool ResetConnection(int localPort, int remotePort) {
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", failure)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    if (!Connects(fd, localPort, remotePort)) continue;
    const linger abort{1, 0};  // closing sends a reset, not the orderly end
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    const int nowhere = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nowhere < 0) return false;
    // The number stays taken, so a later close of it cannot hit a descriptor opened elsewhere
    // meanwhile.
    dup2(nowhere, fd);  // closes the socket in the same step
    close(nowhere);
    return true;
  }
  return false;
}
