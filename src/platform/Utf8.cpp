#include "platform/Utf8.h"

namespace org::velmora {
namespace {

// Allowed range of the second byte for a lead byte; later bytes are always
// 80..BF. This is what excludes overlong forms, surrogates and values above
// U+10FFFF.
struct LeadRule {
  std::size_t length;
  unsigned char secondLow;
  unsigned char secondHigh;
};

bool leadRule(unsigned char lead, LeadRule& rule) {
  if (lead >= 0xC2 && lead <= 0xDF) rule = {2, 0x80, 0xBF};
  else if (lead == 0xE0) rule = {3, 0xA0, 0xBF};
  else if (lead == 0xED) rule = {3, 0x80, 0x9F};
  else if (lead >= 0xE1 && lead <= 0xEF) rule = {3, 0x80, 0xBF};
  else if (lead == 0xF0) rule = {4, 0x90, 0xBF};
  else if (lead >= 0xF1 && lead <= 0xF3) rule = {4, 0x80, 0xBF};
  else if (lead == 0xF4) rule = {4, 0x80, 0x8F};
  else return false;
  return true;
}

}  // namespace

Utf8Step decodeUtf8Step(const unsigned char* bytes, std::size_t available) {
  unsigned char lead = bytes[0];
  if (lead < 0x80) return {lead, 1, true};
  LeadRule rule;
  if (!leadRule(lead, rule)) return {0, 1, false};
  char32_t value = lead & (0xFF >> (rule.length + 1));
  for (std::size_t i = 1; i < rule.length; ++i) {
    if (i >= available) return {0, i, false};
    unsigned char next = bytes[i];
    unsigned char low = i == 1 ? rule.secondLow : 0x80;
    unsigned char high = i == 1 ? rule.secondHigh : 0xBF;
    if (next < low || next > high) return {0, i, false};
    value = (value << 6) | (next & 0x3F);
  }
  return {value, rule.length, true};
}

}  // namespace org::velmora
