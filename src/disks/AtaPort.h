#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace org::velmora {

// Reads a disk's ata_port_no: an optional "+" or "-", then one or more ASCII
// digits and nothing else, within the signed 32-bit range. Anything else,
// digits of other scripts included, gives no value.
std::optional<std::int32_t> parseAtaPortNumber(const std::string& text);

// "<0x%02x>" of the port as an unsigned 32-bit value: -1 gives <0xffffffff>.
std::string formatAtaPort(std::int32_t port);

}  // namespace org::velmora
