#include "disks/DiskScan.h"

#include <algorithm>
#include <cstdio>

#include "disks/AtaPort.h"
#include "disks/DiskInfo.h"
#include "dts/StringContent.h"
#include "layout/Standardizer.h"
#include "platform/Console.h"
#include "platform/IoFailure.h"
#include "platform/ProcessExit.h"

namespace org::velmora {
namespace {

// A key the step needs is absent: the file cannot describe this disk.
[[noreturn]] void missingKey(const std::string& key, const std::string& entry) {
  throw MalformedDiskInfo("no " + key + " in " + diskInfoPath(entry));
}

const std::string& required(const DiskInfo& info, const std::string& key,
                            const std::string& entry) {
  const auto found = info.find(key);
  if (found == info.end()) missingKey(key, entry);
  return found->second;
}

std::int32_t ataPort(const DiskInfo& info, const std::string& entry) {
  const std::string& text = required(info, "ata_port_no", entry);
  const auto port = parseAtaPortNumber(text);
  if (!port) {
    throw MalformedDiskInfo("ata_port_no is not a 32-bit decimal integer: \"" + text + "\" in " +
                            diskInfoPath(entry));
  }
  return *port;
}

// The pciepath goes between the quotes of pcie_root as it is. A character
// that needs an escape there would end the string early, escape its closing
// quote or make a file the tool itself refuses: the file cannot describe
// this disk.
const std::string& pciePath(const DiskInfo& info, const std::string& entry) {
  const std::string& text = required(info, "pciepath", entry);
  if (const auto c = dts::firstCharNeedingEscape(text)) {
    char named[8];
    std::snprintf(named, sizeof named, "U+%04X", static_cast<unsigned char>(*c));
    throw MalformedDiskInfo("pciepath cannot stand inside a DTS string (it holds " +
                            std::string(named) + ") in " + diskInfoPath(entry));
  }
  return text;
}

}  // namespace

bool isSataDisk(const std::string& prefix, const std::string& entry) {
  return entry.compare(0, prefix.size(), prefix) == 0;
}

void processDisk(const std::string& prefix, Standardizer& standardizer,
                 const std::string& entry) {
  const std::string slot = entry.substr(std::min(prefix.size(), entry.size()));

  // Only the information file does I/O here, so the handler covers it alone.
  DiskInfo info;
  try {
    info = readDiskInfo(entry);
  } catch (const IoFailure& failure) {
    printLine("update path: " + entry + " to dts error: " + failure.what());
    throw ProcessExit{1};
  }

  for (const auto& [key, value] : info) printInfoPair(key, value);

  if (required(info, "driver", entry) != "ahci") {
    printLine("not ahci");
    return;
  }
  // Without a usable pciepath the slot would receive a made-up or broken
  // value; stop instead, as for a missing ata_port_no.
  const std::string& root = pciePath(info, entry);
  standardizer.put("/internal_slot@" + slot + "/ahci/pcie_root", "\"" + root + "\"");
  const std::int32_t port = ataPort(info, entry);
  standardizer.put("/internal_slot@" + slot + "/ahci/ata_port", formatAtaPort(port));
  printLine(entry);
}

void printInfoPair(const std::string& key, const std::string& value) {
  printLine(key + " = " + value);
}

}  // namespace org::velmora
