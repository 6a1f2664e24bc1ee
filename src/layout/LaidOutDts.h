#pragma once

#include <string>

#include "dts/DtsPipeline.h"
#include "layout/Standardizer.h"

namespace org::velmora {

// A DTS text read through the pipeline and walked once by a Standardizer:
// after construction every layout edit and the whole path index exist, and
// put() and the rendering may follow. This is what one run edits.
class LaidOutDts {
 public:
  // Parses `bytes` (see DtsPipeline) and walks the tree. Throws
  // dts::NestingTooDeep for a file nested too deep.
  explicit LaidOutDts(std::string bytes);
  LaidOutDts(const LaidOutDts&) = delete;
  LaidOutDts& operator=(const LaidOutDts&) = delete;

  dts::DtsPipeline& pipeline() { return pipeline_; }
  Standardizer& standardizer() { return standardizer_; }

 private:
  dts::DtsPipeline pipeline_;
  Standardizer standardizer_;
};

}  // namespace org::velmora
