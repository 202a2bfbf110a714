#include "store/shown_text.h"

#include <array>

namespace {

// The UTF-8 forms of the characters that change the direction of the text
// around them: ALM, LRM, RLM, LRE, RLE, PDF, LRO, RLO, LRI, RLI, FSI, PDI.
constexpr std::array<std::string_view, 12> kBidiControls = {
    "\u061C", "\u200E", "\u200F", "\u202A", "\u202B", "\u202C",
    "\u202D", "\u202E", "\u2066", "\u2067", "\u2068", "\u2069",
};

// The length of the control character `text` begins with; 0 for any other.
size_t ControlLength(std::string_view text) {
  const auto first = static_cast<unsigned char>(text[0]);
  if (first < 0x20 || first == 0x7F) return 1;
  // C1 controls, U+0080 to U+009F.
  if (first == 0xC2 && text.size() > 1 && static_cast<unsigned char>(text[1]) <= 0x9F) return 2;
  for (const std::string_view control : kBidiControls) {
    if (text.starts_with(control)) return control.size();
  }
  return 0;
}

}  // namespace

std::string ShownText(std::string_view schoolText) {
  std::string shown;
  shown.reserve(schoolText.size());
  while (!schoolText.empty()) {
    const size_t control = ControlLength(schoolText);
    if (control == 0) {
      shown += schoolText[0];
      schoolText.remove_prefix(1);
      continue;
    }
    if (schoolText[0] == '\n' || schoolText[0] == '\r' || schoolText[0] == '\t') shown += ' ';
    schoolText.remove_prefix(control);
  }
  return shown;
}
