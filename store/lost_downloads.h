#pragma once
// Finished downloads whose file is gone from disk (deleted by hand, a folder
// moved): their rows say so and offer to download the lesson again, instead
// of a play that finds nothing.

#include <string>
#include <vector>

#include <json/value.h>

class DownloadStore;

// Whether the downloaded file `path` is on disk (a regular file). Reads the disk.
bool IsDownloadedFileThere(const std::string& path);

// Looks for the file ("saveas") of every finished lesson and records in
// the store which are missing; a file that is back is no longer lost.
// Returns the records of the lessons whose finding changed. The disk is read
// without the store's lock held. Waits for the disk: never on the UI thread.
std::vector<Json::Value> CheckDownloadedFiles(DownloadStore& store);
