#pragma once
// The X11 editor tests' fixture.
#include <gtest/gtest.h>
// After GoogleTest (X11's macros).
#include "x11_harness.h"

namespace x11test {

// The test suite's fixture: a host window and an entry scope; the page's
// storage in a folder of the run's own.
class X11Editor : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  static fs::path data_home_;
  HostWindow window_{1180, 760};
  testhost::EntryScope scope_;
};

}  // namespace x11test
