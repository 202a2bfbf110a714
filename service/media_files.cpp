/*
 * Reads a folder of media into a map in memory and answers lookups by file name; separately, it
 * works out which bytes a Range request should get. Load computes the content type, entity tag and
 * date once per file, so a request costs one map lookup. Load fills the map without a lock, so it
 * has to finish before other threads call Find. SettleRanges uses no library state and edits the
 * request's range list in place.
 */
#include "service/media_files.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Accepts the same characters as the media route's pattern, so a stored name can be requested. A
// leading dot is refused, which leaves out hidden files.
bool IsMediaName(const std::string& name) {
  if (name.empty() || name.front() == '.') return false;
  for (const char c : name) {
    const bool allowed =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

std::string ContentTypeOf(const fs::path& path) {
  const std::string extension = path.extension().string();
  if (extension == ".mp4") return "video/mp4";
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  if (extension == ".png") return "image/png";
  return "application/octet-stream";
}

// FNV-1a of the content: the same file gives the same tag on every machine.
std::string EntityTag(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    // char may be signed; without the cast a byte above 127 would flip the upper bits too, and
    // tags would differ between platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  std::ostringstream tag;
  tag << '"' << std::hex << hash << '"';
  return tag.str();
}

std::string HttpDate(const fs::file_time_type& time) {
  const auto system = std::chrono::file_clock::to_sys(time);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // Fixed English names, since HTTP dates need them and strftime would follow the locale.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday], utc.tm_mday,
                kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

}  // namespace

bool MediaLibrary::Load(const std::string& folder, std::string& error) {
  std::error_code failure;
  fs::directory_iterator entries(folder, failure);
  if (failure) {
    error = "cannot read the media folder " + folder + ": " + failure.message();
    return false;
  }
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || !IsMediaName(name)) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    MediaFile media;
    media.bytes = std::make_shared<const std::string>(content.str());
    media.contentType = ContentTypeOf(entry.path());
    media.etag = EntityTag(*media.bytes);
    media.lastModified = HttpDate(entry.last_write_time());
    files_[name] = std::move(media);
  }
  return true;
}

const MediaFile* MediaLibrary::Find(const std::string& name) const {
  const auto found = files_.find(name);
  return found == files_.end() ? nullptr : &found->second;
}

RangeAnswer SettleRanges(httplib::Ranges& ranges, size_t size, const std::string& ifRange, const std::string& etag) {
  if (ranges.size() != 1 || (!ifRange.empty() && ifRange != etag)) {
    ranges.clear();
    return RangeAnswer::Whole;
  }
  const auto length = static_cast<ssize_t>(size);
  auto [first, last] = ranges.front();
  if (first < 0) {  // "bytes=-N": the last N bytes
    if (last <= 0 || length == 0) return RangeAnswer::Unsatisfiable;
    // Of 1000 bytes, N = 200 gives 800 to 999, and N = 5000 gives the whole body, 0 to 999.
    first = last >= length ? 0 : length - last;
    last = length - 1;
  } else if (first >= length) {
    return RangeAnswer::Unsatisfiable;
  } else if (last < 0 || last >= length) {
    // last is -1 for an open range: "bytes=900-" becomes 900 to 999 of 1000 bytes.
    last = length - 1;
  }
  ranges.front() = {first, last};
  return RangeAnswer::Part;
}
