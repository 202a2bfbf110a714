#include "store/documents.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "store/encoding.h"
#include "store/file_io.h"

namespace {

// Below 0x20 and none of tab, line feed or carriage return: no character
// that can stand in JSON text equals the mask, so no scrambled byte is 0.
// All five low bits flip, so every letter and digit changes.
constexpr unsigned char kScrambleMask = 0x1F;

int LoadDocument(const std::string& path, Json::Value& value, bool fromService) {
  std::string bytes;
  if (!ReadOrCreateFile(path, bytes)) return -1;
  if (bytes.empty()) return 0;
  std::string text = ScrambleText(bytes);
  if (fromService) text = Utf8ToAnsi(text);
  if (ParseDocumentText(text, value)) return 0;
  // Keep the unreadable bytes before a later write replaces them.
  ReplaceFileSafely(path + ".bad", bytes);
  return -1;
}

std::mutex g_handlerMutex;
std::shared_ptr<const std::function<void()>> g_writeFailureHandler;

void ReportWriteFailure(const std::string& path) {
  std::shared_ptr<const std::function<void()>> handler;
  {
    std::lock_guard lock(g_handlerMutex);
    handler = g_writeFailureHandler;
  }
  // Called outside the lock: a handler may replace itself.
  if (handler) {
    (*handler)();
  } else {
    std::fprintf(stderr, "cannot write %s; the old file was kept\n", path.c_str());
  }
}

}  // namespace

void SetWriteFailureHandler(std::function<void()> handler) {
  auto installed = handler ? std::make_shared<const std::function<void()>>(std::move(handler)) : nullptr;
  std::lock_guard lock(g_handlerMutex);
  g_writeFailureHandler = std::move(installed);
}

std::string ScrambleText(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) c = static_cast<char>(byte ^ kScrambleMask);
  }
  return text;
}

std::string StyledText(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "   ";
  builder["commentStyle"] = "None";
  builder["emitUTF8"] = true;  // bytes of the code page pass through unescaped
  return Json::writeString(builder, value);
}

bool ParseDocumentText(const std::string& text, Json::Value& value) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value parsed;
  // Text nested deeper than the reader's limit makes it throw: that text is
  // as unreadable as any other broken text.
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &parsed, nullptr)) return false;
  } catch (const Json::Exception&) {
    return false;
  }
  value.swap(parsed);
  return true;
}

int ReadDocument(const std::string& path, Json::Value& value) { return LoadDocument(path, value, false); }

int ReadResponseDocument(const std::string& path, Json::Value& value) { return LoadDocument(path, value, true); }

bool StoreDocument(const Json::Value& value, const std::string& path) {
  return ReplaceFileSafely(path, ScrambleText(StyledText(value)));
}

int WriteDocument(const Json::Value& value, const std::string& path) {
  if (!StoreDocument(value, path)) ReportWriteFailure(path);
  return 0;
}
