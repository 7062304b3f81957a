#pragma once
// Small WAV files and a temporary folder for the loader's tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lumentide::testing {

// A temporary folder removed with the fixture.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lumentide-loader-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  std::string dir_;
};

inline void put_u32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put_u16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put_tag(std::vector<std::uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// The grid of a "wt3d" chunk: frame size, columns, rows, layers.
struct Grid {
  std::uint32_t frame_size, cols, rows, layers;
};

// A mono 32-bit float WAV of `count` samples, with a "clm " chunk when `clm` is
// given and a "wt3d" chunk when `grid` is.
inline std::vector<std::uint8_t> float_wav(std::size_t count, const char* clm = nullptr, const Grid* grid = nullptr) {
  std::vector<std::uint8_t> body;
  put_tag(body, "WAVE");
  put_tag(body, "fmt ");
  put_u32(body, 16);
  put_u16(body, 3);
  put_u16(body, 1);
  put_u32(body, 44100);
  put_u32(body, 44100 * 4);
  put_u16(body, 4);
  put_u16(body, 32);
  if (clm != nullptr) {
    const std::size_t len = std::strlen(clm);
    put_tag(body, "clm ");
    put_u32(body, static_cast<std::uint32_t>(len));
    body.insert(body.end(), clm, clm + len);
    if (len % 2 != 0) body.push_back(0);
  }
  if (grid != nullptr) {
    put_tag(body, "wt3d");
    put_u32(body, 28);
    for (std::uint32_t v : {1u, grid->frame_size, grid->cols, grid->rows, grid->layers, 0u, 0u}) put_u32(body, v);
  }
  put_tag(body, "data");
  put_u32(body, static_cast<std::uint32_t>(count * 4));
  for (std::size_t i = 0; i < count; ++i) {
    const float v = static_cast<float>(i % 100) / 100.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put_u32(body, bits);
  }
  std::vector<std::uint8_t> file;
  put_tag(file, "RIFF");
  put_u32(file, static_cast<std::uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

}  // namespace lumentide::testing
