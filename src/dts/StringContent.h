#pragma once

#include <optional>
#include <string_view>

namespace org::velmora::dts {

// Between the quotes of a DTS string every character from U+0020 up stands
// for itself except '"' and '\'; those and the characters below U+0020 only
// appear escaped (the grammar's SAFECODEPOINT). Returns the first character
// of `text` that cannot stand there as it is, or nothing when all can.
std::optional<char> firstCharNeedingEscape(std::string_view text);

}  // namespace org::velmora::dts
