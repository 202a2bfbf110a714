#pragma once
// Owners of libcurl's transfer handles and string lists.
// A handle belongs to one thread at a time.

#include <curl/curl.h>

#include <memory>

struct CurlEasyCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;

struct CurlSlistCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistCleanup>;
