#pragma once
// Data folders the student moved away from in the settings, removed at the
// next start when nothing is left in them. The note lies beside "config.txt"
// in the working directory ("removefolders.txt"), so the program that reads
// those settings is the one that carries it out. UI thread in practice; the
// note itself is not guarded.

#include <string>

// Adds `folder` to the note.
void NoteFolderForRemoval(const std::string& folder);

// Removes each noted folder that is empty (never a file in it, nor a folder
// that holds anything), then forgets the note. Does nothing without a note.
void RemoveNotedFolders();
