#pragma once
// Whether a downloaded file is a lesson video at all: a school that answers
// a lesson's address with its JSON error, a login page or any other text
// must not leave that as the lesson. The first bytes of the file, and the
// answer's Content-Type, are judged before the transfer calls the file
// complete. Pure rules; any thread.

#include <string_view>

enum class HeadKind {
  kVideo,    // a container the player opens: MP4/MOV, MPEG-TS or -PS, Matroska/WebM, FLV, AVI, ASF
  kJson,     // starts with { or [ (after blanks)
  kHtml,     // starts with < (after blanks)
  kText,     // readable text of another kind
  kEmpty,    // no bytes at all
  kUnknown,  // bytes of no known video container
};

// How many first bytes HeadKindOf wants (fewer are judged as they are).
inline constexpr std::size_t kVideoHeadBytes = 2 * 188;

HeadKind HeadKindOf(std::string_view firstBytes);
// "video", "JSON", "HTML", "text", "empty", "unknown bytes": for the log.
const char* HeadKindName(HeadKind kind);

// Whether a Content-Type says at once that the body is no video: JSON, HTML,
// XML or any text/ type (parameters and letter case aside).
bool IsTextContentType(std::string_view contentType);
