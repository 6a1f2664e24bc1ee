#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace org::velmora::testing {

// Collects what the code under test prints on std::cout while it lives.
class StdoutCapture {
 public:
  StdoutCapture() : saved_(std::cout.rdbuf(captured_.rdbuf())) {}
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;
  ~StdoutCapture() { std::cout.rdbuf(saved_); }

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
  std::streambuf* saved_;
};

}  // namespace org::velmora::testing
