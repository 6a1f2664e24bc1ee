#pragma once
// CONTRACT HEADER (to be completed by the disk scan work).

#include <string>

namespace org::velmora {

class Standardizer;

bool isSataDisk(const std::string& prefix, const std::string& entry);

// The per-disk step. On an I/O failure of the information file it prints
// "update path: <entry> to dts error: <text>" and throws ProcessExit{1}.
// Every other failure passes to the caller.
void processDisk(const std::string& prefix, Standardizer& standardizer,
                 const std::string& entry);

void printInfoPair(const std::string& key, const std::string& value);

}  // namespace org::velmora
