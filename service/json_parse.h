#pragma once
// The service's one way of reading JSON text from outside (request bodies,
// control requests, the fixture file).

#include <json/value.h>

#include <string>
#include <string_view>

// Reads `text` into `value`; false, with the reader's words in `error` when
// given, for text that is not JSON, including text nested deeper than the
// reader goes (which makes JsonCpp throw).
bool ParseJsonText(std::string_view text, Json::Value& value, std::string* error = nullptr);
