// The X11 editor tests' fixture, and the set-up before any test.
#include "x11_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace x11test {

// ---- fixture ---------------------------------------------------------------------

fs::path X11Editor::data_home_;

void X11Editor::SetUpTestSuite() {
  // Each run keeps the page's storage in a folder of its own.
  data_home_ = fs::temp_directory_path() / ("lumentide-x11-" + std::to_string(::getpid()));
  fs::create_directories(data_home_);
  ::setenv("XDG_DATA_HOME", data_home_.c_str(), 1);
}

void X11Editor::TearDownTestSuite() {
  std::error_code ignored;
  fs::remove_all(data_home_, ignored);
}

void X11Editor::SetUp() {
  if (std::getenv("DISPLAY") == nullptr) GTEST_FAIL() << "these tests need an X display (run them under xvfb-run)";
  ASSERT_TRUE(window_.ok());
}

namespace {

// Before any test: the library alone in a folder of its own, as a user
// installs it (one file), and the probe's socket.
class OneFileLibrary : public ::testing::Environment {
 public:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("lumentide-clap-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    const fs::path copy = folder_ / "lumentide.clap";
    fs::copy_file(testhost::library_path(), copy, fs::copy_options::overwrite_existing);
    testhost::set_library_path(copy.string());
    ProbeServer::instance();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

 private:
  fs::path folder_;
};

[[maybe_unused]] ::testing::Environment* const kOneFileLibrary =
    ::testing::AddGlobalTestEnvironment(new OneFileLibrary);

}  // namespace

}  // namespace x11test
