// The path index against the plain string rules it must follow: names and
// ";"s in random order, with names full of "/", give the same node paths
// and the same lookups as building every path as a string.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "layout/EntryPath.h"
#include "layout/PathIndex.h"

namespace org::velmora {
namespace {

// The rules written out on whole strings.
class StringPaths {
 public:
  void enterName(const std::string& name, size_t tokenIndex) {
    if (name == "/") {
      rawPath_ = "/";
    } else {
      rawPath_ += "/" + name;
    }
    std::string nodePath = rawPath_;
    const size_t doubleSlash = nodePath.find("//");
    if (doubleSlash != std::string::npos) nodePath.erase(doubleSlash, 1);
    index_[nodePath] = tokenIndex;
  }

  void leaveEntry() {
    const size_t lastSlash = rawPath_.rfind('/');
    rawPath_ = lastSlash == std::string::npos ? "" : rawPath_.substr(0, lastSlash);
  }

  const std::map<std::string, size_t>& index() const { return index_; }

 private:
  std::string rawPath_;
  std::map<std::string, size_t> index_;
};

std::map<std::string, size_t> tableOf(const PathIndex& index) {
  std::map<std::string, size_t> table;
  for (const auto& [path, tokenIndex] : index.paths()) table.emplace(path, tokenIndex);
  return table;
}

TEST(PathIndex, FollowsTheStringRulesForAnyNames) {
  const std::vector<std::string> pieces = {"/", "a", "b@1", "/", "//", "x"};
  std::mt19937 random(7);
  for (int trial = 0; trial < 400; ++trial) {
    PathIndex index;
    EntryPath entryPath(index);
    StringPaths expected;
    std::vector<std::string> names;
    for (size_t token = 0; token < 40; ++token) {
      if (random() % 3 == 0) {
        entryPath.leaveEntry();
        expected.leaveEntry();
        continue;
      }
      std::string name;
      const size_t length = 1 + random() % 3;
      for (size_t i = 0; i < length; ++i) name += pieces[random() % pieces.size()];
      names.push_back(name);
      index.set(entryPath.enterName(name), token);
      expected.enterName(name, token);
    }
    ASSERT_EQ(tableOf(index), expected.index()) << "trial " << trial;
    for (const auto& [path, tokenIndex] : expected.index()) {
      ASSERT_EQ(index.find(path), tokenIndex) << "trial " << trial << " path " << path;
    }
    // Paths that only lie on the way to indexed ones, or near them, are
    // not found.
    for (const std::string& name : names) {
      for (const std::string& path : {name, "/" + name, "/" + name + "/", "//" + name, std::string()}) {
        const auto found = expected.index().find(path);
        const std::optional<size_t> want =
            found == expected.index().end() ? std::nullopt : std::optional<size_t>(found->second);
        ASSERT_EQ(index.find(path), want) << "trial " << trial << " path " << path;
      }
    }
  }
}

TEST(PathIndex, LongNamesAreKeptWhole) {
  // Components longer than the index's text blocks, between short ones.
  PathIndex index;
  EntryPath entryPath(index);
  const std::string longName(100000, 'n');
  index.set(entryPath.enterName("/"), 0);
  index.set(entryPath.enterName("a"), 1);
  index.set(entryPath.enterName(longName), 2);
  index.set(entryPath.enterName("b"), 3);
  EXPECT_EQ(index.find("/a/" + longName + "/b"), 3u);
  EXPECT_EQ(index.find("/a/" + longName), 2u);
  EXPECT_EQ(index.find("/a/" + longName.substr(1) + "/b"), std::nullopt);
}

}  // namespace
}  // namespace org::velmora
