#pragma once
// What the fuzz targets check beyond "no crash": a broken rule prints where
// and what, then aborts, so libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(rule)                                                      \
  do {                                                                        \
    if (!(rule)) {                                                            \
      std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #rule); \
      std::abort();                                                           \
    }                                                                         \
  } while (false)

// The fuzzer's input as bytes of text.
inline std::string InputText(const unsigned char* data, unsigned long size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}
