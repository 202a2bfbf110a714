/*
 * Carries cookies from one libcurl handle to later ones as text lines: a finished transfer's list
 * replaces the store, and a new handle is loaded from it before it runs.
 */
#include "net/cookie_store.h"

#include <mutex>
#include <string>
#include <vector>

#include "net/curl_handles.h"

namespace {

std::mutex storeLock;
std::vector<std::string> storedCookies;  // libcurl's one-line cookie form

}  // namespace

void StoreReceivedCookies(CURL* handle) {
  curl_slist* received = nullptr;
  std::vector<std::string> lines;
  if (curl_easy_getinfo(handle, CURLINFO_COOKIELIST, &received) == CURLE_OK) {
    const CurlSlist owner(received);
    for (const curl_slist* item = received; item; item = item->next) lines.emplace_back(item->data);
  }
  // The list is copied out of libcurl before the lock is taken, so other threads wait only for the
  // swap.
  const std::lock_guard<std::mutex> hold(storeLock);
  storedCookies = std::move(lines);
}

void SendStoredCookies(CURL* handle) {
  // An empty cookie file turns the handle's cookie engine on with nothing in it.
  curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
  const std::lock_guard<std::mutex> hold(storeLock);
  for (const std::string& line : storedCookies) curl_easy_setopt(handle, CURLOPT_COOKIELIST, line.c_str());
}

void ClearStoredCookies() {
  const std::lock_guard<std::mutex> hold(storeLock);
  storedCookies.clear();
}
