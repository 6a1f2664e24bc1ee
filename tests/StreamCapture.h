#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace org::velmora::testing {

// Collects what the code under test writes to `stream` while the object
// lives: std::cout for the tool's console lines, std::cerr for the lexer's
// and parser's reports and the diagnostics.
class StreamCapture {
 public:
  explicit StreamCapture(std::ostream& stream)
      : stream_(stream), saved_(stream.rdbuf(captured_.rdbuf())) {}
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;
  ~StreamCapture() { stream_.rdbuf(saved_); }

  std::string text() const { return captured_.str(); }

  // The text cut at LF; every line must end with one.
  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    const std::string all = text();
    std::size_t start = 0;
    for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1) {
      result.push_back(all.substr(start, end - start));
    }
    if (start != all.size()) result.push_back("<unterminated>" + all.substr(start));
    return result;
  }

 private:
  std::ostringstream captured_;
  std::ostream& stream_;
  std::streambuf* saved_;
};

}  // namespace org::velmora::testing
