#pragma once
// Mip chains of many frames of one size, written into storage the caller owns
// (a prepared table keeps every frame's chain in one block of memory).

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "lumencore/fft.hpp"

namespace lumencore {

/// Writes `mipmaps`(frame, levels) of frames of one size. The level layout and
/// the working memory are made once and serve every frame; a writer belongs to
/// one thread. Allocates, so never used on the audio thread.
class MipChainWriter {
 public:
  /// Frames of `frameSize` >= 1 samples. The caller has checked that the chain
  /// (mip_set_length(frameSize, levels)) fits kMaxMipSetSamples.
  MipChainWriter(std::size_t frameSize, std::uint32_t levels);

  std::size_t frame_size() const noexcept { return n_; }
  /// Samples of one frame's chain: mip_set_length(frameSize, levels).
  std::size_t chain_length() const noexcept { return total_; }

  /// The chain of `frame` (frame_size() samples) into `out` (chain_length()
  /// samples); aborts on other sizes.
  void write(std::span<const float> frame, std::span<float> out);

 private:
  // One level whose samples are computed: its place in the chain, its length
  // and the highest bin it keeps (and the Nyquist bin, when it keeps that too).
  struct Level {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::size_t top = 0;
    bool nyquist = false;
  };

  void write_small(std::span<const float> frame, float* out);
  void write_transformed(std::span<const float> frame, float* out);

  std::size_t n_ = 0;
  std::size_t total_ = 0;
  std::vector<Level> computed_;  // levels that differ from the level before them
  // Levels equal to the level before them (the same band at the same length):
  // `count` levels of `length` samples from `offset` on, each a copy of the
  // `length` samples before it.
  struct Copies {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::size_t count = 0;
  };
  std::vector<Copies> copies_;
  // Small frames: the computed levels as one matrix applied to the frame
  // (column j holds what sample j adds to every computed sample).
  std::size_t rows_ = 0;
  std::vector<float> matrix_;    // n x rows_
  std::vector<float> sums_;      // rows_ samples of the frame being written
  std::vector<Complex> source_;  // half spectrum of the frame
  std::vector<Complex> bins_;    // half spectrum of one level
};

}  // namespace lumencore
