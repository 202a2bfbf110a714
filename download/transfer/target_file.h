#pragma once
// The file a transfer writes, with its two resume records "PATH.dl.cfg" (the
// origin) and "PATH.dl.ranges" (the bytes on disk). The ranges name only
// bytes that were flushed before they were written; the origin is replaced
// atomically and the ranges are rewritten in place record by record, so
// after a crash or a kill they never claim more than the disk holds. Used by
// one transfer's thread, and SaveResumePoint by its BackgroundFlush while that
// thread writes further on.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "download/transfer/resume_records.h"
#include "store/unique_fd.h"

// What an earlier transfer of the same URL left on disk to continue from.
struct HeldBytes {
  TransferOrigin origin;
  std::int64_t fromStart = 0;  // bytes from the start of the file, flushed
};

inline constexpr const char* kOriginSuffix = ".dl.cfg";
inline constexpr const char* kRangesSuffix = ".dl.ranges";

// What the resume records of the file `path` say an earlier transfer left on
// disk, checked against the file's size; nullopt when they are missing,
// unreadable or do not match the file. Any thread.
std::optional<HeldBytes> ReadHeldBytes(const std::string& path);

class TargetFile {
 public:
  explicit TargetFile(std::string path);

  // Opens the file, creating it when missing. False when it cannot.
  bool Open();
  // What the resume records let a transfer of `url` keep; nullopt when they are
  // missing, unreadable, of another URL or do not match the file.
  std::optional<HeldBytes> FindResumableBytes(const std::string& url) const;

  // Empties the file for the bytes of `origin`: first the ranges, then the
  // file, then the origin, so no step leaves resume records claiming bytes the
  // file lacks. Without a known total the resume records are removed instead,
  // as such a file cannot be continued.
  bool StartOver(const TransferOrigin& origin);
  bool Write(const char* data, std::size_t size, std::int64_t offset);
  // Flushes the file, then records that it holds its first `end` bytes.
  bool SaveResumePoint(std::int64_t end);
  // Flushes the file, checks that it holds exactly `total` bytes and removes
  // the resume records. False, with the resume records kept, when it does not.
  bool Complete(std::int64_t total);
  // The file's first `count` bytes (fewer when it is shorter); empty when
  // they cannot be read.
  std::string ReadHead(std::size_t count) const;
  // Closes the file.
  void Close();

 private:
  std::string OriginPath() const { return path_ + kOriginSuffix; }
  std::string RangesPath() const { return path_ + kRangesSuffix; }
  // Writes `ranges` as the next record of the ranges file and flushes it.
  bool RecordRanges(const ByteRanges& ranges);
  bool RemoveRanges();

  std::string path_;
  UniqueFd fd_;
  UniqueFd rangesFd_;               // open once the ranges were first recorded
  std::uint64_t lastSequence_ = 0;  // of the newest record in the ranges file
};
