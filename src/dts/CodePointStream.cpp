#include "CodePointStream.h"

#include <utility>

namespace org::velmora::dts {

CodePointStream::CodePointStream(std::u32string codePoints) {
  _data = std::move(codePoints);
  p = 0;
}

}  // namespace org::velmora::dts
