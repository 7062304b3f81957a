/*
 * Each test gets its own empty folder under the system temp directory, named from its suite, its
 * test name and the process id. The folder is removed when the object is destroyed. Files written
 * into it come back as full paths, either as raw bytes, as text, or as a Surge wavetable encoded
 * through lumencore.
 */
#pragma once
// A temporary folder with small files for the pick and drop tests.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lumencore/surge.hpp"

namespace lumentide::plugin::testing {

class TempFolder {
 public:
  // Removing first clears any folder left behind by an earlier run of the same test.
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() / ("lumentide-editor-" + std::string(info->test_suite_name()) + "-" +
                                                      info->name() + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the same folder a second time, so copying is not allowed.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
  }
  std::filesystem::path write(const std::string& name, const std::string& text) const {
    return write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }

  // A Surge wavetable of `frames` sine frames of 256 samples.
  std::filesystem::path surge(const std::string& name, std::uint32_t frames) const {
    // Each frame is one full sine period: sample i takes its phase from i % 256, so every frame of
    // 256 samples is the same.
    std::vector<float> samples(256u * frames);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<float>(std::sin(6.283185307179586 * static_cast<double>(i % 256) / 256.0));
    }
    auto bytes = lumencore::encodeSurge(samples, 256, false);
    EXPECT_TRUE(bytes.ok());
    return write(name, bytes.value());
  }

 private:
  std::filesystem::path path_;
};

}  // namespace lumentide::plugin::testing
