// Reading RIFF/WAVE files with wavetable chunks.
//
// The reader walks views into the input; all offsets are 64-bit and every
// chunk body is cut at the end of the input, so hostile sizes can neither
// overrun the buffer nor make the walk loop.

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "byte_io.hpp"
#include "lumencore/wav.hpp"
#include "lumencore/utf8.hpp"
#include "wav_samples.hpp"

namespace lumencore {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagFloat = 3;
constexpr std::uint16_t kTagExtensible = 0xFFFE;

struct Format {
  bool is_float = false;
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits_per_sample = 0;
};

// Where each channel's sample sits in the data: one sample frame every
// `stride` bytes, channel c at c * `slot` + `offset`.
struct Layout {
  std::uint64_t stride = 0;
  std::uint32_t slot = 0;
  std::uint32_t offset = 0;
};

// The layout the block align gives. When it agrees with the channels and bits
// (or is not given, 0) the samples are packed. Some programs keep 16- or
// 24-bit integer samples in wider slots of up to four bytes (24-bit samples in
// 4-byte slots); the sample then fills the slot's top bytes, as in the
// extensible format's containers. Any other disagreement cannot be read.
std::optional<Layout> layout_for(const Format& format) {
  const std::uint32_t bytes_per_sample = format.bits_per_sample / 8u;
  const std::uint64_t packed = static_cast<std::uint64_t>(bytes_per_sample) * format.channels;
  if (format.block_align == 0 || format.block_align == packed) return Layout{packed, bytes_per_sample, 0};
  if (format.is_float || (format.bits_per_sample != 16 && format.bits_per_sample != 24)) return std::nullopt;
  if (format.block_align % format.channels != 0) return std::nullopt;
  const std::uint32_t slot = format.block_align / format.channels;
  if (slot <= bytes_per_sample || slot > 4) return std::nullopt;
  return Layout{format.block_align, slot, slot - bytes_per_sample};
}

// A hint value with the index of the chunk it came from (for file order).
struct Hint {
  std::size_t value = 0;
  std::uint64_t chunk_index = 0;
};

std::string hex(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return "0x" + digits;
}

// The "clm " value: the digits after the first "<!>" of a valid UTF-8 body.
std::optional<std::size_t> clm_value(Bytes body) {
  if (!is_valid_utf8(body)) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  const std::size_t marker = text.find("<!>");
  if (marker == std::string_view::npos) return std::nullopt;
  std::size_t value = 0;
  bool any = false;
  for (std::size_t i = marker + 3; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const std::size_t digit = static_cast<std::size_t>(text[i] - '0');
    if (value > (std::numeric_limits<std::size_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
    any = true;
  }
  if (!any || value == 0) return std::nullopt;
  return value;
}

// Layer names: one trailing NUL removed, the rest split at every NUL; none
// unless there is one name per layer. The names are counted before any is
// built, so a block of many NULs costs nothing when its count is wrong.
std::vector<std::string> split_names(Bytes block, std::uint32_t layers) {
  std::vector<std::string> names;
  if (block.empty()) return names;
  if (block.back() == 0) block = block.first(block.size() - 1);
  const auto count = static_cast<std::uint64_t>(std::count(block.begin(), block.end(), std::uint8_t{0})) + 1;
  if (count != layers) return names;
  names.reserve(layers);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= block.size(); ++i) {
    if (i == block.size() || block[i] == 0) {
      names.push_back(utf8_lossy(block.subspan(start, i - start)));
      start = i + 1;
    }
  }
  return names;
}

// A usable "wt3d" chunk: the shape without its names, and the names block
// (cut to the body), split only once the shape is known to fit the samples.
struct Wt3d {
  Wt3dShape shape;
  Bytes names;
};

std::optional<Wt3d> wt3d_chunk(Bytes body) {
  if (body.size() < 28) return std::nullopt;
  const std::uint8_t* p = body.data();
  const std::uint32_t version = bytes::u32(p);
  Wt3d chunk;
  Wt3dShape& shape = chunk.shape;
  shape.frameSize = bytes::u32(p + 4);
  shape.cols = bytes::u32(p + 8);
  shape.rows = bytes::u32(p + 12);
  shape.layers = bytes::u32(p + 16);
  shape.reserved = bytes::u32(p + 20);
  if (version == 0 || shape.frameSize == 0 || shape.cols == 0 || shape.rows == 0 || shape.layers == 0) {
    return std::nullopt;
  }
  const auto namesLength = static_cast<std::size_t>(std::min<std::uint64_t>(bytes::u32(p + 24), body.size() - 28));
  chunk.names = body.subspan(28, namesLength);
  return chunk;
}

// frameSize x cols x rows x layers == count, without overflow.
bool shape_fits(const Wt3dShape& shape, std::uint64_t count) {
  std::uint64_t product = shape.frameSize;
  for (const std::uint64_t factor : {shape.cols, shape.rows, shape.layers}) {
    if (product > count / factor) return false;
    product *= factor;
  }
  return product == count;
}

wav::SampleDecoder decoder_for(const Format& format) {
  if (format.is_float) {
    if (format.bits_per_sample == 32) return wav::decode_f32_sample;
    if (format.bits_per_sample == 64) return wav::decode_f64_sample;
    return nullptr;
  }
  switch (format.bits_per_sample) {
    case 8: return wav::decode_u8_sample;
    case 16: return wav::decode_i16_sample;
    case 24: return wav::decode_i24_sample;
    case 32: return wav::decode_i32_sample;
    default: return nullptr;
  }
}

}  // namespace

Result<DecodedAudio> decodeWav(Bytes input) {
  if (input.size() < 12 || !bytes::has_tag(input.data(), "RIFF") || !bytes::has_tag(input.data() + 8, "WAVE")) {
    return Error::invalid_format("not a RIFF/WAVE file");
  }
  const std::uint64_t size = input.size();
  std::optional<Format> format;
  std::optional<Bytes> data;
  std::optional<Hint> clm;
  std::optional<Hint> srge;
  std::optional<Wt3d> wt3d;
  bool wt3dSeen = false;

  std::uint64_t chunk_index = 0;
  for (std::uint64_t pos = 12; size - pos >= 8; ++chunk_index) {
    const std::uint8_t* header = input.data() + static_cast<std::size_t>(pos);
    const std::uint64_t declared = bytes::u32(header + 4);
    const std::uint64_t bodyStart = pos + 8;
    const Bytes body = input.subspan(static_cast<std::size_t>(bodyStart),
                                     static_cast<std::size_t>(std::min(declared, size - bodyStart)));
    if (bytes::has_tag(header, "fmt ")) {
      if (body.size() < 16) return Error::invalid_format("fmt chunk too short");
      std::uint16_t tag = bytes::u16(body.data());
      if (tag == kTagExtensible && body.size() >= 26) tag = bytes::u16(body.data() + 24);
      if (tag != kTagPcm && tag != kTagFloat) return Error::unsupported("WAV format tag " + hex(tag));
      Format next;
      next.is_float = tag == kTagFloat;
      next.channels = bytes::u16(body.data() + 2);
      if (next.channels == 0) return Error::invalid_format("zero channels");
      next.sample_rate = bytes::u32(body.data() + 4);
      next.block_align = bytes::u16(body.data() + 12);
      next.bits_per_sample = bytes::u16(body.data() + 14);
      format = next;
    } else if (bytes::has_tag(header, "data")) {
      data = body;
    } else if (bytes::has_tag(header, "clm ")) {
      if (!clm) {
        if (auto value = clm_value(body)) clm = Hint{*value, chunk_index};
      }
    } else if (bytes::has_tag(header, "srge")) {
      if (!srge && body.size() >= 8) {
        const std::int32_t value = bytes::i32(body.data() + 4);
        if (value > 0) srge = Hint{static_cast<std::size_t>(value), chunk_index};
      }
    } else if (bytes::has_tag(header, "wt3d")) {
      if (!wt3dSeen) {
        wt3dSeen = true;
        wt3d = wt3d_chunk(body);
      }
    }
    // Next chunk: body start + size + pad, from the size as written. Past the
    // end of the input the walk simply stops.
    const std::uint64_t advance = declared + (declared & 1);
    if (advance > size - bodyStart) break;
    pos = bodyStart + advance;
  }

  if (!format) return Error::invalid_format("missing fmt chunk");
  if (!data) return Error::invalid_format("missing data chunk");
  const wav::SampleDecoder decode = decoder_for(*format);
  if (decode == nullptr) {
    return Error::unsupported(std::to_string(format->bits_per_sample) + "-bit " + (format->is_float ? "float" : "PCM"));
  }

  DecodedAudio out;
  out.sampleRate = format->sample_rate;
  out.channels = format->channels;
  out.bitsPerSample = format->bits_per_sample;

  const std::optional<Layout> layout = layout_for(*format);
  if (!layout) {
    return Error::invalid_format("block align " + std::to_string(format->block_align) + " does not fit " +
                                 std::to_string(format->channels) + " channels of " +
                                 std::to_string(format->bits_per_sample) + "-bit samples");
  }
  const std::uint64_t frames = data->size() / layout->stride;  // a partial frame at the end is ignored
  out.samples.resize(static_cast<std::size_t>(frames));
  const float reciprocal = 1.0f / static_cast<float>(format->channels);
  const std::uint8_t* frame = data->data() + layout->offset;
  for (std::size_t i = 0; i < out.samples.size(); ++i, frame += static_cast<std::size_t>(layout->stride)) {
    out.samples[i] = wav::mix_to_mono(frame, format->channels, layout->slot, decode, reciprocal);
  }

  if (wt3d && shape_fits(wt3d->shape, out.samples.size())) {
    out.shape = std::move(wt3d->shape);
    out.shape->names = split_names(wt3d->names, out.shape->layers);
  }
  if (out.shape) {
    out.frameSizeHint = out.shape->frameSize;
  } else if (clm && (!srge || clm->chunk_index < srge->chunk_index)) {
    out.frameSizeHint = clm->value;
  } else if (srge) {
    out.frameSizeHint = srge->value;
  }
  if (srge) {
    out.surgeFrameSize = srge->value;
  } else if (clm && clm->value == 2048) {
    out.surgeFrameSize = 2048;
  }
  return out;
}

}  // namespace lumencore
