#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace org::velmora::testing {

// CI sets CI=true, and there every test must run: a test that cannot run
// here fails with its reason instead of skipping.
inline bool underCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace org::velmora::testing

// Ends the test: skipped with `reason`, or failed with it under CI.
#define SKIP_OR_FAIL_UNDER_CI(reason)                                  \
  do {                                                                 \
    if (::org::velmora::testing::underCi()) {                          \
      FAIL() << "cannot run under CI=true: " << (reason);              \
    }                                                                  \
    GTEST_SKIP() << (reason);                                          \
  } while (0)
