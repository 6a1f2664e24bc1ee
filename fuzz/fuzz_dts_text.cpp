// Fuzz target: arbitrary bytes through the tool's whole text path, as a run
// takes it: lenient decoding, lexer, guarded parser, tree walk with the
// Standardizer, a few value replacements and the rendering.
//
// Expected outcomes are a rendered text or NestingTooDeep; anything else
// that escapes (or a sanitizer report, or a hang) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "LargeStackWorker.h"
#include "layout/LaidOutDts.h"
#include "platform/LargeStack.h"
#include "platform/Utf8Check.h"

namespace {

using org::velmora::Standardizer;
namespace dts = org::velmora::dts;

// The two paths a run fills for disk sata1.
constexpr const char* kSlotPaths[] = {"/internal_slot@1/ahci/pcie_root",
                                      "/internal_slot@1/ahci/ata_port"};

// A path the file itself indexed, picked by the input's last byte (the first
// is mostly the header's "/"), so that put also lands on entries of every
// shape the parser let through.
std::string indexedPath(const Standardizer& standardizer, std::string_view bytes) {
  const auto paths = standardizer.pathIndex().paths();
  if (paths.empty() || bytes.empty()) return "/";
  return paths[static_cast<unsigned char>(bytes.back()) % paths.size()].first;
}

void runTextPath(std::string_view bytes) {
  std::unique_ptr<org::velmora::LaidOutDts> laidOut;
  try {
    laidOut = std::make_unique<org::velmora::LaidOutDts>(std::string(bytes));
  } catch (const dts::NestingTooDeep&) {
    return;  // the tool's diagnostic for a file nested too deep
  }
  Standardizer& standardizer = laidOut->standardizer();
  for (const char* path : kSlotPaths) standardizer.put(path, "\"0000:00:17.0\"");
  standardizer.put(indexedPath(standardizer, bytes), "<0x01>");
  const std::string text = standardizer.rewriter.getText();

  // The output is written as UTF-8: token texts are slices of the input as
  // repaired to well-formed UTF-8, and a slice must never cut a character.
  if (org::velmora::findUtf8Fault(text)) {
    std::cerr.clear();
    std::cerr << "rendered text is not valid UTF-8\n";
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every syntax error is printed by the runtime's console listener, and put
  // prints progress lines: with both streams failed the messages are still
  // built but not written, which keeps the fuzzer fast and its log readable.
  // Sanitizer and libFuzzer reports do not go through these streams.
  std::cout.setstate(std::ios::badbit);
  std::cerr.setstate(std::ios::badbit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The tool parses on a stack of kRunStackBytes (the parser recurses per
  // nesting level); so does the fuzzer, so that nesting up to the limit runs
  // as in the tool instead of overflowing libFuzzer's main thread.
  // Never destroyed: the worker waits on its members until the process ends.
  static auto* worker = new fuzzing::LargeStackWorker(org::velmora::kRunStackBytes);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  worker->run([bytes] { runTextPath(bytes); });
  return 0;
}
