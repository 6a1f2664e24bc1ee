#pragma once

#include <string>

namespace org::velmora {

class Standardizer;

// True when the entry's path text begins with `prefix` (exact, case-sensitive).
bool isSataDisk(const std::string& prefix, const std::string& entry);

// The per-disk step: reads the entry's information file, prints every pair,
// and for an AHCI disk puts its pcie_root and ata_port into the slot that
// the rest of the entry after `prefix` names (through `standardizer.put`),
// then prints the entry.
// On an I/O failure of the information file it prints
// "update path: <entry> to dts error: <text>" and throws ProcessExit{1}.
// Every other failure passes to the caller: MalformedDiskInfo for a
// malformed file, a missing driver, and, on an AHCI disk, a missing pciepath
// or one that cannot stand inside a DTS string as it is, or a missing
// or malformed ata_port_no.
void processDisk(const std::string& prefix, Standardizer& standardizer, const std::string& entry);

// Prints one "key = value" line.
void printInfoPair(const std::string& key, const std::string& value);

}  // namespace org::velmora
