#pragma once
// The client keeps its working files in its working directory: "config.txt"
// (settings and remembered accounts), the note of folders to remove, and the
// crash reports written before the first login. Started from the desktop
// entry, that directory is the home folder (or "/"); the files then go to
// $XDG_DATA_HOME/orvik-player/ (~/.local/share/... when unset) instead of
// lying loose in the home folder. Main thread, before the first window.

// Changes the working directory as above when it is the home folder or "/".
void LeaveHomeFolder();
