#pragma once
// Internal: parsing of skin attribute values (colours, rectangles, sizes,
// booleans, numbers and attribute lists). Pure functions: any thread.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/runtime/win_types.h"

namespace skin {

// "#AARRGGBB", "0xAARRGGBB" or "#RRGGBB" (opaque); false when malformed.
bool ParseColor(std::string_view text, DWORD& argb);
// "l,t,r,b"; missing parts are 0.
RECT ParseRect(std::string_view text);
// "cx,cy"; missing parts are 0.
SIZE ParseSize(std::string_view text);
// "true" (any case) or a non-zero number.
bool ParseBool(std::string_view text);
int ParseInt(std::string_view text);

// name="value" name2='value2' ... as in <Default value="..."> and image
// descriptors. Pairs without a quoted value are skipped.
std::vector<std::pair<std::string, std::string>> ParseAttributeList(std::string_view text);

}  // namespace skin
