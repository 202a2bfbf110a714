#include "mainwnd/service_cookies.h"

#include "net/cookie_store.h"
#include "net/curl_handles.h"

void ForgetServiceCookies() {
  // A transfer handle that made no request has received no cookies, and the
  // store is replaced with exactly what a handle received.
  const CurlEasy unused(curl_easy_init());
  if (unused) StoreReceivedCookies(unused.get());
}
