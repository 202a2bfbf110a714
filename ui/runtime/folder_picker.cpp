// The folder picker: Qt's directory dialog, run in a loop that the quit
// message also ends, like the message box.
#include "ui/runtime/folder_picker.h"

#include <QEventLoop>
#include <QFileDialog>

#include "ui/runtime/message_queue.h"

namespace {

std::function<std::string(const std::string&)> g_picker;

std::string ShowDialog(const std::string& start) {
  QFileDialog dialog(nullptr, QString::fromUtf8("请选择目录"), QString::fromStdString(start));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  QObject::connect(&dialog, &QDialog::finished, &loop, [&loop] { loop.exit(); });
  dialog.show();
  RunUiLoop(loop);
  if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst().toStdString();
}

}  // namespace

std::string ChooseFolder(const std::string& start) { return g_picker ? g_picker(start) : ShowDialog(start); }

void SetFolderPicker(std::function<std::string(const std::string& start)> picker) { g_picker = std::move(picker); }
