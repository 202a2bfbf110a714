#pragma once
// Resets a connection the HTTP library is serving, from inside its handler:
// the peer gets a TCP reset instead of an answer. The library does not hand
// its socket to handlers, so it is found among the process's descriptors by
// its two ports.

// Resets the TCP connection between this process's port `localPort` and the
// peer's port `remotePort`. The descriptor stays open on /dev/null, so the
// library's own answer and close afterwards go nowhere. False when no such
// connection was found.
bool ResetConnection(int localPort, int remotePort);
