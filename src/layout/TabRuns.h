#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace org::velmora {

// Runs of TABs for indentation, as views that stay valid as long as this
// object: a run of n TABs is the first n of the longest string made so
// far. Each new string is at least twice as long as the one before, so all
// of them together hold at most four times the deepest run.
class TabRuns {
 public:
  std::string_view of(std::size_t count) {
    if (runs_.empty() || runs_.back()->size() < count) {
      std::size_t length = runs_.empty() ? 64 : runs_.back()->size();
      while (length < count) length *= 2;
      runs_.push_back(std::make_unique<std::string>(length, '\t'));
    }
    return std::string_view(*runs_.back()).substr(0, count);
  }

 private:
  std::vector<std::unique_ptr<std::string>> runs_;
};

}  // namespace org::velmora
