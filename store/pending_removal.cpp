/*
 * Keeps a JSON array of folder paths in one note file: one function appends to it, the other tries
 * rmdir on each entry.
 */
#include "store/pending_removal.h"

#include <unistd.h>

#include <cstdio>

#include <json/value.h>

#include "store/documents.h"

namespace {

constexpr const char* kNoteFile = "removefolders.txt";

}  // namespace

void NoteFolderForRemoval(const std::string& folder) {
  Json::Value folders;
  ReadDocument(kNoteFile, folders);
  if (!folders.isArray()) folders = Json::Value(Json::arrayValue);
  folders.append(folder);
  WriteDocument(folders, kNoteFile);
}

void RemoveNotedFolders() {
  if (::access(kNoteFile, F_OK) != 0) return;
  Json::Value folders;
  ReadDocument(kNoteFile, folders);
  if (folders.isArray()) {
    for (const Json::Value& folder : folders) {
      // rmdir refuses a folder with anything in it, which then stays.
      if (folder.isString()) ::rmdir(folder.asCString());
    }
  }
  // The note goes even when an rmdir failed, so a folder is tried once.
  std::remove(kNoteFile);
}
