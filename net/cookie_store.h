#pragma once
// The service's login cookies: kept in memory for the life of the process,
// never on disk, shared by every request and guarded by one lock. Any thread.

#include <curl/curl.h>

// Replaces the store with exactly the cookies that the finished transfer
// `handle` received (none when it received none or failed).
void StoreReceivedCookies(CURL* handle);
// Gives the transfer `handle` the stored cookies to send; what its answer
// sets stays in the handle and is dropped with it.
void SendStoredCookies(CURL* handle);
// Forgets every stored cookie (logout: the next account never sends the
// previous account's session).
void ClearStoredCookies();
