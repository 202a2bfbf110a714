/*
 * Parses with a fresh default JsonCpp reader per call and turns the library's exceptions into the
 * same false as a syntax error.
 */
#include "service/json_parse.h"

#include <json/reader.h>

#include <memory>

bool ParseJsonText(std::string_view text, Json::Value& value, std::string* error) {
  const Json::CharReaderBuilder builder;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  try {
    return reader->parse(text.data(), text.data() + text.size(), &value, error);
  } catch (const Json::Exception& problem) {
    if (error) *error = problem.what();
    return false;
  }
}
