#pragma once

#include <functional>
#include <string>

namespace org::velmora {

// Records one property replacement by node path and prints its lines, as
// Standardizer::put does. The run passes the Standardizer through the
// overload in DiskScanWithStandardizer.h.
using SlotValuePut = std::function<void(const std::string& path, const std::string& value)>;

// True when the entry's path text begins with `prefix` (exact, case-sensitive).
bool isSataDisk(const std::string& prefix, const std::string& entry);

// The per-disk step: reads the entry's information file, prints every pair,
// and for an AHCI disk puts its pcie_root and ata_port into the slot that
// the rest of the entry after `prefix` names, then prints the entry.
// On an I/O failure of the information file it prints
// "update path: <entry> to dts error: <text>" and throws ProcessExit{1}.
// Every other failure passes to the caller: MalformedDiskInfo for a
// malformed file, a missing driver, and, on an AHCI disk, a missing pciepath
// or a missing or malformed ata_port_no.
void processDisk(const std::string& prefix, const SlotValuePut& put, const std::string& entry);

// Prints one "key = value" line.
void printInfoPair(const std::string& key, const std::string& value);

}  // namespace org::velmora
