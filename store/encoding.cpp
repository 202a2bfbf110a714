// Code page conversions with iconv. Every conversion goes through UTF-32:
// first the source is decoded (a byte that does not decode becomes U+FFFD),
// then the code points are encoded in the target (a character the target
// cannot hold becomes its replacement character, "?" where it has no U+FFFD).
#include "store/encoding.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr const char* kUtf32 = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";

// Text inside the program is UTF-8 whatever the locale: the skin layer takes
// and returns UTF-8, so a code page taken from the locale would garble every
// Chinese text between the windows and the service. Tests of the conversions
// set other code pages.
std::mutex g_codePageMutex;

// Made on first use, so conversions in other static initialisers find it.
std::string& CodePageSlot() {
  static std::string codePage = "UTF-8";
  return codePage;
}

std::string CurrentCodePage() {
  std::lock_guard lock(g_codePageMutex);
  return CodePageSlot();
}

class Converter {
 public:
  Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

std::u32string Decode(std::string_view text, const std::string& codePage) {
  std::u32string out;
  Converter cd(kUtf32, codePage);
  if (!cd.ok()) {
    // Unknown code page: keep ASCII, replace the rest.
    for (unsigned char c : text) out.push_back(c < 0x80 ? c : kReplacement);
    return out;
  }
  // Every input byte yields at most one code point.
  out.resize(text.size());
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* dst = reinterpret_cast<char*>(out.data());
  size_t dstLeft = out.size() * sizeof(char32_t);
  while (inLeft > 0) {
    if (iconv(cd.get(), &in, &inLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;
    // An invalid byte, or a character cut off at the end: one replacement.
    const char32_t replacement = kReplacement;
    std::memcpy(dst, &replacement, sizeof replacement);
    dst += sizeof replacement;
    dstLeft -= sizeof replacement;
    if (errno == EINVAL) break;
    ++in;
    --inLeft;
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(out.size() - dstLeft / sizeof(char32_t));
  return out;
}

std::string ReplacementIn(const std::string& codePage) {
  Converter cd(codePage, kUtf32);
  if (!cd.ok()) return "?";
  char32_t replacement = kReplacement;
  char* in = reinterpret_cast<char*>(&replacement);
  size_t inLeft = sizeof replacement;
  char buffer[16];
  char* dst = buffer;
  size_t dstLeft = sizeof buffer;
  if (iconv(cd.get(), &in, &inLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return "?";
  return std::string(buffer, dst);
}

std::string Encode(const std::u32string& codePoints, const std::string& codePage) {
  std::string out;
  Converter cd(codePage, kUtf32);
  if (!cd.ok()) {
    for (char32_t c : codePoints) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
  }
  std::string replacement;
  char* in = reinterpret_cast<char*>(const_cast<char32_t*>(codePoints.data()));
  size_t inLeft = codePoints.size() * sizeof(char32_t);
  out.resize(codePoints.size() + 16);
  size_t used = 0;
  while (inLeft > 0) {
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    const size_t result = iconv(cd.get(), &in, &inLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (result != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else if (errno == EILSEQ) {
      // A character the target cannot hold.
      if (replacement.empty()) replacement = ReplacementIn(codePage);
      out.resize(used);
      out += replacement;
      used = out.size();
      out.resize(used + inLeft + 16);
      in += sizeof(char32_t);
      inLeft -= sizeof(char32_t);
    } else {
      break;
    }
  }
  out.resize(used);
  return out;
}

std::u16string EncodeUtf16(const std::u32string& codePoints) {
  std::u16string out;
  out.reserve(codePoints.size());
  for (char32_t c : codePoints) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(static_cast<char16_t>(kReplacement));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace

std::string Utf8ToAnsi(const std::string& utf8) { return Encode(Decode(utf8, "UTF-8"), CurrentCodePage()); }

std::string AnsiToUtf8(const std::string& ansi) { return Encode(Decode(ansi, CurrentCodePage()), "UTF-8"); }

std::u16string AnsiToWide(const std::string& ansi) { return EncodeUtf16(Decode(ansi, CurrentCodePage())); }

std::string ProgramCodePage() { return CurrentCodePage(); }

void SetProgramCodePage(const std::string& codePage) {
  std::lock_guard lock(g_codePageMutex);
  CodePageSlot() = codePage;
}
