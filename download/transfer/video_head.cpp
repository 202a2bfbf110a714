/*
 * Judges from a file's first bytes, or from a Content-Type, whether a download can be a video.
 * HeadKindOf tries the container signatures first and only then sorts the rest into JSON, HTML,
 * text or unknown. IsTextContentType reduces the header to its bare lower-case type before
 * comparing it. Nothing is kept between calls.
 */
#include "download/transfer/video_head.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace {

constexpr unsigned char kTsSync = 0x47;
constexpr std::size_t kTsPacket = 188;

// substr cuts at the end of the data, so input shorter than the mark compares unequal instead of
// being read past its end.
bool StartsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

// An ISO media file (MP4, MOV, 3GP) starts with a box: a 4-byte size and a type.
bool IsIsoMedia(std::string_view bytes) {
  constexpr std::array<std::string_view, 6> kFirstBoxes = {"ftyp", "moov", "mdat", "free", "wide", "skip"};
  // Bytes 4 to 7 hold the type, so 00 00 00 18 66 74 79 70 gives "ftyp". Without this check substr
  // would throw on fewer than 4 bytes.
  if (bytes.size() < 8) return false;
  const std::string_view type = bytes.substr(4, 4);
  return std::find(kFirstBoxes.begin(), kFirstBoxes.end(), type) != kFirstBoxes.end();
}

// MPEG-TS: a sync byte every 188 bytes (the second one checked when it is there).
bool IsTransportStream(std::string_view bytes) {
  if (bytes.empty() || static_cast<unsigned char>(bytes[0]) != kTsSync) return false;
  // Index 188 is the first byte of the second packet and exists only from 189 bytes on; a head of
  // kVideoHeadBytes (376) includes it.
  return bytes.size() <= kTsPacket || static_cast<unsigned char>(bytes[kTsPacket]) == kTsSync;
}

bool IsVideo(std::string_view bytes) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the zero bytes inside a mark. As a plain C string "\x00\x00\x01\xBA" would
  // end at once, and the empty mark would match every input.
  return IsIsoMedia(bytes) || IsTransportStream(bytes) || StartsWith(bytes, "\x00\x00\x01\xBA"sv) ||  // MPEG-PS
         StartsWith(bytes, "\x1A\x45\xDF\xA3"sv) ||                                                   // Matroska, WebM
         StartsWith(bytes, "FLV\x01"sv) ||                                                            // Flash video
         (StartsWith(bytes, "RIFF") && bytes.substr(8, 4) == "AVI ") ||                               // AVI
         StartsWith(bytes, "\x30\x26\xB2\x75\x8E\x66\xCF\x11"sv);                                     // ASF, WMV
}

bool IsReadableText(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 || byte == '\n' || byte == '\r' || byte == '\t';  // UTF-8 bytes are >= 0x80
  });
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  // tolower is undefined for negative values other than EOF, which a plain char above 0x7F can be;
  // hence the cast to unsigned char.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

}  // namespace

HeadKind HeadKindOf(std::string_view firstBytes) {
  // Has to come first: IsReadableText is true for no bytes at all and would call an empty file
  // text.
  if (firstBytes.empty()) return HeadKind::kEmpty;
  if (IsVideo(firstBytes)) return HeadKind::kVideo;
  const std::size_t start = firstBytes.find_first_not_of(" \t\r\n");
  // Input of blanks alone has no first character; '\0' then matches neither JSON nor HTML, and the
  // result is kText.
  const char first = start == std::string_view::npos ? '\0' : firstBytes[start];
  if (first == '{' || first == '[') return HeadKind::kJson;
  if (first == '<') return HeadKind::kHtml;
  return IsReadableText(firstBytes) ? HeadKind::kText : HeadKind::kUnknown;
}

const char* HeadKindName(HeadKind kind) {
  switch (kind) {
    case HeadKind::kVideo: return "video";
    case HeadKind::kJson: return "JSON";
    case HeadKind::kHtml: return "HTML";
    case HeadKind::kText: return "text";
    case HeadKind::kEmpty: return "empty";
    case HeadKind::kUnknown: break;
  }
  return "unknown bytes";
}

bool IsTextContentType(std::string_view contentType) {
  // "Application/JSON ; charset=utf-8" becomes "application/json " here, and the next line drops
  // the blank. Without a ';' find gives npos and the whole value is kept.
  const std::string type = Lowered(contentType.substr(0, contentType.find(';')));
  // For a value that is empty or all blanks, npos + 1 wraps to 0 and `bare` is empty, which
  // matches no type.
  const std::string_view bare = std::string_view(type).substr(0, type.find_last_not_of(" \t") + 1);
  return bare.starts_with("text/") || bare == "application/json" || bare.ends_with("+json") ||
         bare == "application/xhtml+xml" || bare == "application/xml" || bare.ends_with("+xml");
}
