// Document figures: a download list of 10,000 lesson records written and read
// back with WriteDocument/ReadDocument (scrambled, safe write), beside
// JsonCpp's own styled write and parse of the same text with a plain file
// write and read. Files go to a folder in the working directory, so the disk
// under the build is measured, not a memory file system.
#include <benchmark/benchmark.h>

#include <json/reader.h>
#include <json/writer.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "store/documents.h"

namespace {

constexpr int kRecords = 10000;

Json::Value DownloadList() {
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < kRecords; ++i) {
    const std::string id = std::to_string(100000 + i);
    Json::Value record;
    record["classid"] = std::to_string(700 + i / 1000);
    record["teacherid"] = "31";
    record["chapterid"] = std::to_string(9000 + i / 20);
    record["courseid"] = id;
    for (const char* url : {"url0", "url1", "url2"}) {
      record[url] = "http://media.example.test/lesson/" + id + "/" + url + ".mp4";
    }
    record["saveas"] = "/home/student/.local/share/playerQelouserfiles918/1001/" + id;
    record["classname"] = "2024年一级建造师全程班";
    record["chaptername"] = "第" + std::to_string(i / 20 + 1) + "章 建设工程经济";
    record["coursename"] = "第" + std::to_string(i + 1) + "讲 资金时间价值的计算及应用";
    record["orders"] = std::to_string(i % 20 + 1);
    record["clarity"] = "1";
    record["currentsize"] = "104857600";
    record["totalsize"] = "104857600";
    record["downtf"] = "1";
    list.append(record);
  }
  return list;
}

const Json::Value& List() {
  static const Json::Value list = DownloadList();
  return list;
}

struct Folder {
  Folder() { std::filesystem::create_directories(path); }
  ~Folder() { std::filesystem::remove_all(path); }
  const std::string path = "documents-bench/";
};

// JsonCpp with the settings the documents use, so the difference is the
// scrambling and the safe write alone.
std::string JsonCppStyled(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "   ";
  builder["commentStyle"] = "None";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

void BM_WriteDocument(benchmark::State& state) {
  Folder folder;
  for (auto _ : state) WriteDocument(List(), folder.path + "downloadedarr");
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(folder.path + "downloadedarr"));
}

void BM_JsonCppStyledWrite(benchmark::State& state) {
  Folder folder;
  for (auto _ : state) {
    std::ofstream(folder.path + "downloadedarr", std::ios::binary | std::ios::trunc) << JsonCppStyled(List());
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ReadDocument(benchmark::State& state) {
  Folder folder;
  WriteDocument(List(), folder.path + "downloadedarr");
  for (auto _ : state) {
    Json::Value value;
    ReadDocument(folder.path + "downloadedarr", value);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_JsonCppParse(benchmark::State& state) {
  Folder folder;
  std::ofstream(folder.path + "downloadedarr", std::ios::binary) << JsonCppStyled(List());
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  for (auto _ : state) {
    std::ifstream in(folder.path + "downloadedarr", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Json::Value value;
    reader->parse(text.data(), text.data() + text.size(), &value, nullptr);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonCppStyledWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonCppParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
