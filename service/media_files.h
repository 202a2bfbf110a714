#pragma once
// The lesson videos and cover pictures the demo service hands out, read once
// from one folder into memory (a few hundred kilobytes), each with the
// validators a player and a download engine rely on.

#include <map>
#include <memory>
#include <string>

#include <httplib.h>

struct MediaFile {
  std::shared_ptr<const std::string> bytes;
  std::string contentType;
  std::string etag;          // quoted, from the content
  std::string lastModified;  // HTTP date of the file
};

class MediaLibrary {
 public:
  // Reads every plain file of `folder` whose name is made of letters,
  // digits, ".", "_" and "-"; false with a reason when the folder cannot be read.
  bool Load(const std::string& folder, std::string& error);
  const MediaFile* Find(const std::string& name) const;

 private:
  std::map<std::string, MediaFile> files_;
};

enum class RangeAnswer { Whole, Part, Unsatisfiable };

// Settles the Range header of a request for a body of `size` bytes: at most
// one range, clamped to the body and written back with both ends, or none.
// Several ranges are answered with the whole body. `ifRange` is the request's
// If-Range value: a range is honoured only when it is empty or the ETag.
RangeAnswer SettleRanges(httplib::Ranges& ranges, size_t size, const std::string& ifRange, const std::string& etag);
