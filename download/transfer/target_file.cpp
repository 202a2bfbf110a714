/*
 * Keeps a partly downloaded file together with two side records, so that a later transfer can
 * continue it. ReadHeldBytes checks both records against each other and the file's size, and
 * FindResumableBytes adds the URL check. StartOver, Write, SaveResumePoint and Complete work on
 * fd_, so Open has to succeed first. RecordRanges and RemoveRanges share rangesFd_ and
 * lastSequence_, which decide where the next record goes.
 */
#include "download/transfer/target_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>

#include "store/file_io.h"

namespace {

// The resume record's text; nullopt when it is missing or too large to be ours.
std::optional<std::string> ReadResumeRecord(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text;
  // One byte more than the limit is asked for: a record of exactly kMaxResumeRecordBytes passes,
  // while a longer one shows itself by filling the extra byte.
  text.resize(kMaxResumeRecordBytes + 1);
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));
  if (text.size() > kMaxResumeRecordBytes) return std::nullopt;
  return text;
}

// A file already gone counts as removed, so a removal that ended halfway can be repeated.
bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool WriteAt(int fd, const char* data, std::size_t size, std::int64_t offset) {
  // pwrite may take only part of the data: after 3000 of 8192 bytes the loop goes on with 5192
  // bytes at offset + 3000. EINTR means nothing was written, so the same piece is tried again.
  while (size > 0) {
    const ssize_t written = ::pwrite(fd, data, size, offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
    offset += written;
  }
  return true;
}

}  // namespace

std::optional<HeldBytes> ReadHeldBytes(const std::string& path) {
  const auto originText = ReadResumeRecord(path + kOriginSuffix);
  const auto rangesText = ReadResumeRecord(path + kRangesSuffix);
  if (!originText || !rangesText) return std::nullopt;
  const auto origin = ParseOrigin(*originText);
  if (!origin) return std::nullopt;
  const auto record = ParseRangesFile(*rangesText, origin->total);
  struct stat info {};
  if (!record || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  // Bytes written after the last record may lie beyond `held`, so a larger file is accepted: with
  // 40 held of 100, sizes 40 to 100 pass, 39 and 101 do not.
  const std::int64_t held = HeldFromStart(record->ranges);
  // A file shorter than its ranges, or longer than the whole, was changed by someone else.
  if (info.st_size < held || info.st_size > origin->total) return std::nullopt;
  return HeldBytes{*origin, held};
}

TargetFile::TargetFile(std::string path) : path_(std::move(path)) {}

bool TargetFile::Open() {
  fd_.reset(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  return fd_.valid();
}

std::optional<HeldBytes> TargetFile::FindResumableBytes(const std::string& url) const {
  std::optional<HeldBytes> held = ReadHeldBytes(path_);
  if (!held || held->origin.url != url) return std::nullopt;
  return held;
}

bool TargetFile::StartOver(const TransferOrigin& origin) {
  if (origin.total < 0) return RemoveRanges() && RemoveFile(OriginPath()) && ::ftruncate(fd_.get(), 0) == 0;
  return RecordRanges({}) && ::ftruncate(fd_.get(), 0) == 0 && ReplaceFileSafely(OriginPath(), FormatOrigin(origin));
}

bool TargetFile::Write(const char* data, std::size_t size, std::int64_t offset) {
  return WriteAt(fd_.get(), data, size, offset);
}

bool TargetFile::SaveResumePoint(std::int64_t end) {
  // When the flush fails, no record is written and the earlier one stays in force. An `end` of 0
  // is recorded as no range at all.
  return ::fdatasync(fd_.get()) == 0 && RecordRanges(end > 0 ? ByteRanges{{0, end}} : ByteRanges{});
}

bool TargetFile::Complete(std::int64_t total) {
  struct stat info {};
  if (::fdatasync(fd_.get()) != 0 || ::fstat(fd_.get(), &info) != 0 || info.st_size != total) return false;
  // ReadHeldBytes needs both records, so an origin left alone by a stop between the two removals
  // offers nothing to resume.
  return RemoveRanges() && RemoveFile(OriginPath());
}

std::string TargetFile::ReadHead(std::size_t count) const {
  std::string head(count, '\0');
  const ssize_t read = ::pread(fd_.get(), head.data(), count, 0);
  head.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
  return head;
}

void TargetFile::Close() {
  fd_.reset();
  rangesFd_.reset();
}

bool TargetFile::RecordRanges(const ByteRanges& ranges) {
  if (!rangesFd_.valid()) {
    // The next record must be newer than any the file holds, or a reader would take an older one for it.
    if (const auto text = ReadResumeRecord(RangesPath())) {
      // The total is not at hand here, so INT64_MAX is passed; only the sequence is used.
      if (const auto newest = ParseRangesFile(*text, INT64_MAX)) lastSequence_ = newest->sequence;
    }
    // Opened without O_TRUNC, so the records already there survive until a new one is written.
    rangesFd_.reset(::open(RangesPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!rangesFd_.valid()) return false;
  }
  // lastSequence_ moves on only after the flush succeeded: with 7 as the newest, a failed write of
  // 8 is tried again as 8, at the same offset.
  const std::uint64_t sequence = lastSequence_ + 1;
  const std::string record = FormatRangesRecord({sequence, ranges});
  if (record.empty() || !WriteAt(rangesFd_.get(), record.data(), record.size(), RangesRecordOffset(sequence)) ||
      ::fdatasync(rangesFd_.get()) != 0) {
    return false;
  }
  lastSequence_ = sequence;
  return true;
}

bool TargetFile::RemoveRanges() {
  rangesFd_.reset();
  lastSequence_ = 0;
  return RemoveFile(RangesPath());
}
