/*
 * Overrides CommonTokenStream's fetch so that each token pulled from the source is numbered with
 * its place in the buffer, using an exact type check for CompactToken before falling back to
 * dynamic_cast.
 */
#include "dts/CompactTokenStream.h"

#include <memory>
#include <typeinfo>
#include <utility>

#include "dts/CompactToken.h"

namespace org::velmora::dts {
namespace {

void number(antlr4::Token* token, size_t index) {
  // An exact typeid match is enough because CompactToken is final.
  if (typeid(*token) == typeid(CompactToken)) {
    static_cast<CompactToken*>(token)->setTokenIndex(index);
  } else if (auto* writable = dynamic_cast<antlr4::WritableToken*>(token)) {
    writable->setTokenIndex(index);
  }
}

}  // namespace

// Nothing is fetched once EOF has been seen; e.g. asked for 3 when EOF comes second, it returns 2.
size_t CompactTokenStream::fetch(size_t n) {
  if (_fetchedEOF) return 0;
  size_t fetched = 0;
  while (fetched < n) {
    std::unique_ptr<antlr4::Token> token = _tokenSource->nextToken();
    number(token.get(), _tokens.size());
    _tokens.push_back(std::move(token));
    ++fetched;
    if (_tokens.back()->getType() == antlr4::Token::EOF) {
      _fetchedEOF = true;
      break;
    }
  }
  return fetched;
}

}  // namespace org::velmora::dts
