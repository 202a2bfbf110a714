#include "settings/data_folder_change.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "settings/change_dir.h"
#include "settings/session_settings.h"
#include "store/pending_removal.h"
#include "store/user_folder.h"
#include "ui/runtime/folder_picker.h"
#include "ui/runtime/message_box.h"
#include "window/messages.h"

namespace {

constexpr const char* kNotAsciiText = "请选择不包含中文的路径!";
constexpr const char* kNotWritableText = "无法在此目录中保存文件，请选择其他目录：\n";

// The user folders are named root + id + "/", so the root ends in one "/".
std::string RootOf(std::string folder) {
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool IsAscii(const std::string& text) {
  return std::ranges::none_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Creates `root` when missing and writes a probe file into it, so a folder
// that would lose the downloads is refused before anything changes.
bool CanWriteInto(const std::string& root) {
  if (!MakePrivateFolder(root, true)) return false;
  const std::string probe = root + ".orvik-write-probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace

bool ChangeDataFolder(HWND settingsWnd, HWND mainWnd) {
  const std::string oldRoot = SessionSettingText(Setting::DataRoot);
  const std::string chosen = ChooseFolder(oldRoot);
  if (chosen.empty()) return false;
  const std::string newRoot = RootOf(chosen);
  if (!IsAscii(newRoot)) {
    MessageBox(settingsWnd, kNotAsciiText);
    return false;
  }
  if (!CanWriteInto(newRoot)) {
    MessageBox(settingsWnd, kNotWritableText + newRoot);
    return false;
  }
  ChangeDir confirmation;
  if (confirmation.ShowModalOver(settingsWnd) != 1) return false;

  // An empty root is the working directory, which is never removed.
  if (!oldRoot.empty() && oldRoot != newRoot) NoteFolderForRemoval(oldRoot);
  SetSessionSetting(Setting::DataRoot, newRoot);
  SaveSessionSettings();
  // The main window's close saves the unfinished downloads and ends the program.
  if (mainWnd != nullptr) ::SendMessage(mainWnd, WM_CLOSE);
  return true;
}
