#pragma once
// Where the per-user data folders lie and how they are made. They hold the
// downloads, the history and crash reports, so they are owner-only. Any thread.

#include <string>

// The data root used when the settings name none:
// $XDG_DATA_HOME/playerQelouserfiles918/ (~/.local/share/... when unset).
std::string DefaultDataRoot();

// A user id that may name a folder: decimal digits and nothing else.
bool IsDecimalUserId(const std::string& userId);

// Creates `folder` (0700) when it is not a directory yet; with `withParents`
// the missing folders above it too. Reports nothing: returns whether it is a
// directory afterwards.
bool MakePrivateFolder(const std::string& folder, bool withParents);
