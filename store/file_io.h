#pragma once
// Whole-file reads and crash-safe whole-file writes of the document store.
// Any thread.

#include <string>
#include <string_view>

// Reads the whole file into `bytes`. A missing file is created empty
// (owner-only) and never truncated. Returns false when it cannot be opened or read.
// Removes the file's stale temporaries first (RemoveStaleTemporaries).
bool ReadOrCreateFile(const std::string& path, std::string& bytes);

// Replaces the file's content with `bytes`: written to a temporary file in the
// same folder, flushed to disk and renamed over the target, so the target
// holds either its old content or the new one, never a part. The file is
// owner-only. Returns false, with the target untouched, on any failure.
// Removes the file's stale temporaries first (RemoveStaleTemporaries).
bool ReplaceFileSafely(const std::string& path, std::string_view bytes);

// Removes the temporaries that writes of this file left behind when their
// process was killed (".NAME.XXXXXX" beside it, NAME the file's name, the
// Xs six letters or digits), and no other file. A temporary that a write in
// this or another process is still filling is kept.
void RemoveStaleTemporaries(const std::string& path);
