/*
 * Exercises the WAV decoder at every level: the single-sample decoders, then whole files built
 * from test_bytes chunks. Each file goes through decodeWav, which mixes all channels to mono and
 * reports rate, channel count and bit depth. The tests cover block-align strides, chunk-walk rules
 * (odd padding, chunks overrunning the file, repeated chunks, huge sizes) and each refusal's error
 * kind and text. They also cover three metadata chunks: "clm " and "srge" supply frame-size hints,
 * and "wt3d" supplies a grid shape.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../src/wav_samples.hpp"
#include "lumencore/wav.hpp"
#include "test_bytes.hpp"

namespace lumencore {
namespace {

using testing::ByteVec;
using testing::fmt_body;
using testing::put_chunk;
using testing::riff;

ByteVec bytes_of(std::string_view text) {
  ByteVec out;
  testing::put(out, text);
  return out;
}

// Each value is narrowed to int16 and then viewed as u16, so a negative value writes its
// two's-complement bytes: -16384 becomes 0xC000.
ByteVec i16_data(std::initializer_list<int> values) {
  ByteVec out;
  for (int v : values) testing::put_u16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
  return out;
}

// A mono 16-bit file with the given extra chunks ahead of the data.
ByteVec mono16(const ByteVec& extraChunks, std::size_t sampleCount) {
  ByteVec chunks;
  put_chunk(chunks, "fmt ", fmt_body(1, 1, 44100, 16));
  chunks.insert(chunks.end(), extraChunks.begin(), extraChunks.end());
  put_chunk(chunks, "data", ByteVec(sampleCount * 2, 0));
  return riff(chunks);
}

ByteVec chunk(std::string_view id, const ByteVec& body) {
  ByteVec out;
  put_chunk(out, id, body);
  return out;
}

// The frame size is written as raw 32-bit bits, so -5 arrives as 0xFFFFFFFB. The leading word is
// always 1.
ByteVec srge_body(std::int32_t frameSize) {
  ByteVec body;
  testing::put_u32(body, 1);
  testing::put_u32(body, static_cast<std::uint32_t>(frameSize));
  return body;
}

// A 28-byte head of seven u32 words (version, frame size, cols, rows, layers, a fixed 7, names
// length) followed by the name bytes. The names length sits at body offset 24, and the 7 reappears
// as the last Wt3dShape field in the expectations.
ByteVec wt3d_body(std::uint32_t frameSize, std::uint32_t cols, std::uint32_t rows, std::uint32_t layers,
                  const ByteVec& names = {}, std::uint32_t version = 1) {
  ByteVec body;
  for (std::uint32_t v : {version, frameSize, cols, rows, layers, 7u, static_cast<std::uint32_t>(names.size())}) {
    testing::put_u32(body, v);
  }
  body.insert(body.end(), names.begin(), names.end());
  return body;
}

// Full scale is 2^(bits - 1), so the negative extreme reads exactly -1 and the positive one just
// below 1. 8-bit is unsigned around 128, so 255 gives 127/128 = 0.9921875.
TEST(WavSampleDecoders, Values) {
  const std::uint8_t u8[] = {0, 128, 255};
  EXPECT_EQ(wav::decode_u8_sample(u8), -1.0f);
  EXPECT_EQ(wav::decode_u8_sample(u8 + 1), 0.0f);
  EXPECT_EQ(wav::decode_u8_sample(u8 + 2), 0.9921875f);
  const std::uint8_t i24[] = {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80};
  EXPECT_EQ(wav::decode_i24_sample(i24), 8388607.0f * 0x1p-23f);
  EXPECT_EQ(wav::decode_i24_sample(i24 + 3), -1.0f);
  const std::uint8_t i16[] = {0x00, 0x80, 0xFF, 0x7F};
  EXPECT_EQ(wav::decode_i16_sample(i16), -1.0f);
  EXPECT_EQ(wav::decode_i16_sample(i16 + 2), 32767.0f * 0x1p-15f);
  const std::uint8_t i32[] = {0x00, 0x00, 0x00, 0x40};
  EXPECT_EQ(wav::decode_i32_sample(i32), 0.5f);
}

TEST(DecodeWav, HeaderOnlyFile) {
  const ByteVec file = mono16({}, 0);
  ASSERT_EQ(file.size(), 44u);
  auto audio = decodeWav(file);
  ASSERT_TRUE(audio.ok());
  EXPECT_TRUE(audio->samples.empty());
  EXPECT_EQ(audio->sampleRate, 44100u);
  EXPECT_EQ(audio->channels, 1u);
  EXPECT_EQ(audio->bitsPerSample, 16u);
  // A file with no metadata chunks carries no hint, no Surge size and no shape.
  EXPECT_FALSE(audio->frameSizeHint);
  EXPECT_FALSE(audio->surgeFrameSize);
  EXPECT_FALSE(audio->shape);
}

// Channels are averaged per frame. Any trailing bytes that do not fill a whole frame are dropped,
// such as the seventh 24-bit byte or the third byte of 8-bit stereo. Each expected value is
// written in the same float arithmetic as the decoder, because EXPECT_EQ compares exactly.
TEST(DecodeWav, EveryFormatMixedToMono) {
  struct Case {
    const char* what;
    std::uint16_t tag, channels, bits;
    ByteVec data;
    std::vector<float> samples;
  };
  ByteVec f32, f64, i24, i32, u8;
  testing::put_f32(f32, 0.25f);
  testing::put_f32(f32, 1.5f);
  testing::put_f64(f64, 0.1);
  i24 = {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0x12};  // two samples, then a partial one
  // 0xC0000000 as signed 32-bit is -2^30, which reads as -0.5.
  testing::put_u32(i32, 0xC0000000u);
  u8 = {0, 255, 128};
  const Case cases[] = {
      {"stereo 16-bit", 1, 2, 16, i16_data({32767, -32768}), {(32767 * 0x1p-15f - 1.0f) * 0.5f}},
      {"mono 16-bit", 1, 1, 16, i16_data({16384, -16384}), {0.5f, -0.5f}},
      {"24-bit", 1, 1, 24, i24, {8388607 * 0x1p-23f, -1.0f}},
      {"32-bit PCM", 1, 1, 32, i32, {-0.5f}},
      {"8-bit", 1, 1, 8, u8, {-1.0f, 0.9921875f, 0.0f}},
      {"8-bit stereo drops the odd byte", 1, 2, 8, u8, {(-1.0f + 0.9921875f) * 0.5f}},
      {"32-bit float", 3, 1, 32, f32, {0.25f, 1.5f}},
      {"64-bit float", 3, 1, 64, f64, {static_cast<float>(0.1)}},
      {"three channels", 1, 3, 16, i16_data({16384, 16384, 16384}), {(0.5f + 0.5f + 0.5f) * (1.0f / 3.0f)}},
  };
  for (const auto& c : cases) {
    ByteVec chunks;
    put_chunk(chunks, "fmt ", fmt_body(c.tag, c.channels, 48000, c.bits));
    put_chunk(chunks, "data", c.data);
    auto audio = decodeWav(riff(chunks));
    ASSERT_TRUE(audio.ok()) << c.what << ": " << audio.error().text();
    EXPECT_EQ(audio->samples, c.samples) << c.what;
    EXPECT_EQ(audio->channels, c.channels) << c.what;
    EXPECT_EQ(audio->bitsPerSample, c.bits) << c.what;
    EXPECT_EQ(audio->sampleRate, 48000u) << c.what;
  }
}

// After the 16-byte base come the extension size 22, 32 valid bits and a channel mask of 0. The
// sub-format then begins with 3, and the resize zero-fills the rest of it. The decoder is expected
// to take float data from that sub-format.
TEST(DecodeWav, ExtensibleTagUsesItsSubFormat) {
  ByteVec fmt = fmt_body(0xFFFE, 1, 44100, 32);
  testing::put_u16(fmt, 22);
  testing::put_u16(fmt, 32);
  testing::put_u32(fmt, 0);
  testing::put_u16(fmt, 3);  // sub-format: IEEE float
  fmt.resize(40, 0);
  ByteVec data;
  testing::put_f32(data, -0.75f);
  ByteVec chunks;
  put_chunk(chunks, "fmt ", fmt);
  put_chunk(chunks, "data", data);
  auto audio = decodeWav(riff(chunks));
  ASSERT_TRUE(audio.ok());
  EXPECT_EQ(audio->samples, std::vector<float>{-0.75f});
}

TEST(DecodeWav, TwentyFourBitWithPadByte) {
  // One 24-bit sample is an odd body: a pad byte follows, then a "clm " chunk
  // that must still be found.
  ByteVec chunks;
  put_chunk(chunks, "fmt ", fmt_body(1, 1, 44100, 24));
  put_chunk(chunks, "data", ByteVec{0x00, 0x00, 0x40});
  put_chunk(chunks, "clm ", bytes_of("<!>0256 10000000 wavetable"));
  const ByteVec file = riff(chunks);
  // 12 bytes of RIFF header, 24 of fmt chunk, 8 of data header and 3 of data put the pad byte at
  // offset 47.
  ASSERT_EQ(file[12 + 24 + 8 + 3], 0u);  // the pad byte
  auto audio = decodeWav(file);
  ASSERT_TRUE(audio.ok());
  EXPECT_EQ(audio->samples, std::vector<float>{0.5f});
  EXPECT_EQ(audio->frameSizeHint, std::optional<std::size_t>(256));
}

namespace {

// A fmt body whose block align is written as given.
ByteVec fmt_with_align(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits, std::uint16_t align) {
  ByteVec body = fmt_body(tag, channels, 44100, bits);
  // Overwrites the block-align field at body bytes 12 and 13, little-endian.
  body[12] = static_cast<std::uint8_t>(align & 0xFF);
  body[13] = static_cast<std::uint8_t>(align >> 8);
  return body;
}

}  // namespace

// 24-bit samples kept in 4-byte slots (the sample in the slot's top bytes) are
// read with the block align as the stride: one sample per slot.
TEST(DecodeWav, WiderSlotsAreReadWithTheBlockAlignAsStride) {
  struct Case {
    std::uint16_t channels, bits, align;
    ByteVec data;
    std::vector<float> samples;
  };
  // The sample is the slot's top bytes. 00 00 00 40 gives 0x400000 = 0.5, and 11 00 00 E0 gives
  // 0xE00000 = -0.25, ignoring the 0x11. Stereo 0x400000 and 0x200000 average to 0.375. In 3-byte
  // slots, 99 00 C0 gives 0xC000 = -0.5 and 00 00 20 gives 0x2000 = 0.25.
  const Case cases[] = {
      // mono 24-bit in 4 bytes: 0.5, -0.25, then a partial slot that is ignored
      {1, 24, 4, {0x00, 0x00, 0x00, 0x40, 0x11, 0x00, 0x00, 0xE0, 0x00, 0x00}, {0.5f, -0.25f}},
      // stereo 24-bit in 4-byte slots: (0.5 + 0.25) / 2
      {2, 24, 8, {0x7F, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x20}, {0.375f}},
      // mono 16-bit in 3-byte slots
      {1, 16, 3, {0x99, 0x00, 0xC0, 0x00, 0x00, 0x20}, {-0.5f, 0.25f}},
  };
  for (const Case& c : cases) {
    ByteVec chunks;
    put_chunk(chunks, "fmt ", fmt_with_align(1, c.channels, c.bits, c.align));
    put_chunk(chunks, "data", c.data);
    auto audio = decodeWav(riff(chunks));
    ASSERT_TRUE(audio.ok()) << c.align;
    EXPECT_EQ(audio->samples, c.samples) << c.align;
    EXPECT_EQ(audio->bitsPerSample, c.bits);
  }
}

// A block align that agrees, or none at all (0), keeps the packed reading.
TEST(DecodeWav, AgreeingOrMissingBlockAlignReadsPackedSamples) {
  // An align of 3 equals 1 channel x 3 bytes, and 0 counts as absent. Both read 00 00 40 as 0.5
  // and 00 00 E0 as -0.25.
  for (std::uint16_t align : {std::uint16_t{3}, std::uint16_t{0}}) {
    ByteVec chunks;
    put_chunk(chunks, "fmt ", fmt_with_align(1, 1, 24, align));
    put_chunk(chunks, "data", ByteVec{0x00, 0x00, 0x40, 0x00, 0x00, 0xE0});
    auto audio = decodeWav(riff(chunks));
    ASSERT_TRUE(audio.ok()) << align;
    EXPECT_EQ(audio->samples, (std::vector<float>{0.5f, -0.25f})) << align;
  }
}

// Every other disagreement is refused, never decoded to samples of the wrong
// width or count.
TEST(DecodeWav, BlockAlignThatCannotBeReadIsRefused) {
  struct Case {
    std::uint16_t tag, channels, bits, align;
    const char* text;
  };
  // The refusals cover an align below the packed size, an align that does not divide evenly by the
  // channel count, and wider slots for 16-bit in 8 bytes, 8-bit in 2 and float in 8. Each is an
  // InvalidFormat error whose message says "channels" even for one.
  const Case cases[] = {
      {1, 1, 24, 2, "block align 2 does not fit 1 channels of 24-bit samples"},
      {1, 2, 16, 5, "block align 5 does not fit 2 channels of 16-bit samples"},
      {1, 1, 16, 8, "block align 8 does not fit 1 channels of 16-bit samples"},
      {1, 1, 8, 2, "block align 2 does not fit 1 channels of 8-bit samples"},
      {3, 1, 32, 8, "block align 8 does not fit 1 channels of 32-bit samples"},
  };
  for (const Case& c : cases) {
    ByteVec chunks;
    put_chunk(chunks, "fmt ", fmt_with_align(c.tag, c.channels, c.bits, c.align));
    put_chunk(chunks, "data", ByteVec(16, 0x10));
    auto audio = decodeWav(riff(chunks));
    ASSERT_FALSE(audio.ok()) << c.text;
    EXPECT_EQ(audio.error().kind, ErrorKind::InvalidFormat);
    EXPECT_EQ(audio.error().message, c.text);
  }
}

// riff() counts only the fmt chunk, yet the appended data chunk is still found. The walk is
// therefore bounded by the buffer, not by the RIFF length, and the 1000-byte claim is cut to the 7
// bytes present.
TEST(DecodeWav, ChunkRunningPastTheEndIsReadToTheEnd) {
  ByteVec file = riff(chunk("fmt ", fmt_body(1, 1, 44100, 16)));
  testing::put(file, "data");
  testing::put_u32(file, 1000);
  const ByteVec data = i16_data({16384, -16384, 8192});
  file.insert(file.end(), data.begin(), data.end());
  file.push_back(0x55);  // half a sample: ignored
  auto audio = decodeWav(file);
  ASSERT_TRUE(audio.ok());
  EXPECT_EQ(audio->samples, (std::vector<float>{0.5f, -0.5f, 0.25f}));
}

// The stereo format and its four samples are replaced completely, leaving one mono sample at 96000
// Hz.
TEST(DecodeWav, LaterDataAndFmtChunksReplaceEarlierOnes) {
  ByteVec chunks;
  put_chunk(chunks, "fmt ", fmt_body(1, 2, 22050, 16));
  put_chunk(chunks, "data", i16_data({1, 2, 3, 4}));
  put_chunk(chunks, "fmt ", fmt_body(1, 1, 96000, 16));
  put_chunk(chunks, "data", i16_data({16384}));
  auto audio = decodeWav(riff(chunks));
  ASSERT_TRUE(audio.ok());
  EXPECT_EQ(audio->samples, std::vector<float>{0.5f});
  EXPECT_EQ(audio->sampleRate, 96000u);
  EXPECT_EQ(audio->channels, 1u);
}

TEST(DecodeWav, Refusals) {
  struct Case {
    const char* what;
    ByteVec bytes;
    const char* text;
  };
  auto with_fmt = [](const ByteVec& fmt, bool data = true) {
    ByteVec chunks;
    put_chunk(chunks, "fmt ", fmt);
    if (data) put_chunk(chunks, "data", i16_data({1}));
    return riff(chunks);
  };
  ByteVec shortFmtThenGood;
  // A fmt body shorter than 16 bytes ends the walk with an error even though a valid fmt follows.
  put_chunk(shortFmtThenGood, "fmt ", ByteVec(14, 0));
  put_chunk(shortFmtThenGood, "fmt ", fmt_body(1, 1, 44100, 16));
  put_chunk(shortFmtThenGood, "data", i16_data({1}));
  // A "LIST" chunk claiming 0xFFFFFFF7 bytes ahead of valid chunks: the walk
  // stops at once, quickly, and finds no "fmt ".
  ByteVec hugeList = riff({});
  testing::put(hugeList, "LIST");
  testing::put_u32(hugeList, 0xFFFFFFF7u);
  put_chunk(hugeList, "fmt ", fmt_body(1, 1, 44100, 16));
  put_chunk(hugeList, "data", i16_data({1}));
  // riff({}) is 12 bytes, so this is one short of the smallest header.
  ByteVec elevenBytes = riff({});
  elevenBytes.pop_back();
  ByteVec notWave = riff({});
  // Byte 8 is the first letter of "WAVE".
  notWave[8] = 'A';
  ByteVec extensibleShort = fmt_body(0xFFFE, 1, 44100, 16);
  // 24 bytes end just before the sub-format, which begins after 16 base bytes plus 2 + 2 + 4
  // extension bytes.
  extensibleShort.resize(24, 0);
  // Unsupported tags are shown in lowercase hex without leading zeros, such as 0x2 and 0xfffe. A
  // 15-byte fmt is short because the base needs 16.
  const Case cases[] = {
      {"empty", {}, "invalid format: not a RIFF/WAVE file"},
      {"eleven bytes", elevenBytes, "invalid format: not a RIFF/WAVE file"},
      {"not WAVE", notWave, "invalid format: not a RIFF/WAVE file"},
      {"RIFF alone", riff({}), "invalid format: missing fmt chunk"},
      {"short fmt", with_fmt(ByteVec(15, 0)), "invalid format: fmt chunk too short"},
      {"short fmt stops the walk", riff(shortFmtThenGood), "invalid format: fmt chunk too short"},
      {"ADPCM tag", with_fmt(fmt_body(2, 1, 44100, 4)), "unsupported: WAV format tag 0x2"},
      {"extensible without sub-format", with_fmt(extensibleShort), "unsupported: WAV format tag 0xfffe"},
      {"A-law tag", with_fmt(fmt_body(6, 1, 44100, 8)), "unsupported: WAV format tag 0x6"},
      {"zero channels", with_fmt(fmt_body(1, 0, 44100, 16)), "invalid format: zero channels"},
      {"no data", with_fmt(fmt_body(1, 1, 44100, 16), false), "invalid format: missing data chunk"},
      {"12-bit PCM", with_fmt(fmt_body(1, 1, 44100, 12)), "unsupported: 12-bit PCM"},
      {"0-bit PCM", with_fmt(fmt_body(1, 1, 44100, 0)), "unsupported: 0-bit PCM"},
      {"16-bit float", with_fmt(fmt_body(3, 1, 44100, 16)), "unsupported: 16-bit float"},
      {"huge LIST", hugeList, "invalid format: missing fmt chunk"},
  };
  for (const auto& c : cases) {
    auto result = decodeWav(c.bytes);
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error().text(), c.text) << c.what;
  }
}

TEST(DecodeWav, ClmValues) {
  struct Case {
    std::string body;
    std::optional<std::size_t> value;
  };
  // The hint is the decimal run right after the first "<!>", and leading zeros are allowed, so
  // 0256 gives 256. Zero, no digits, overflow, a missing marker or any invalid UTF-8 in the body
  // gives no hint, even when a number comes first.
  const Case cases[] = {
      {"<!>0256 10000000 wavetable", 256},
      {"<!>2048", 2048},
      {"junk <!>512<!>1024", 512},
      {"<!>abc", std::nullopt},
      {"<!>0", std::nullopt},
      {"<!>", std::nullopt},
      {"2048", std::nullopt},
      {"<!>99999999999999999999999", std::nullopt},             // overflows 64 bits
      {std::string("<!>1024 \xC3\x28", 9), std::nullopt},       // not valid UTF-8
      {std::string("<!>1024 \xED\xA0\x80", 10), std::nullopt},  // an encoded surrogate
      {"<!>1024 caf\xC3\xA9", 1024},
  };
  for (const auto& c : cases) {
    auto audio = decodeWav(mono16(chunk("clm ", bytes_of(c.body)), 4));
    ASSERT_TRUE(audio.ok());
    EXPECT_EQ(audio->frameSizeHint, c.value) << c.body;
  }
  // The first chunk that gives a value wins.
  ByteVec two = chunk("clm ", bytes_of("<!>x"));
  const ByteVec second = chunk("clm ", bytes_of("<!>0512"));
  const ByteVec third = chunk("clm ", bytes_of("<!>1024"));
  two.insert(two.end(), second.begin(), second.end());
  two.insert(two.end(), third.begin(), third.end());
  EXPECT_EQ(decodeWav(mono16(two, 4))->frameSizeHint, std::optional<std::size_t>(512));
}

TEST(DecodeWav, HintOrderBetweenClmAndSrge) {
  struct Case {
    const char* what;
    ByteVec chunks;
    std::optional<std::size_t> hint;
    std::optional<std::size_t> surge;
  };
  auto join = [](std::initializer_list<ByteVec> parts) {
    ByteVec out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // frameSizeHint takes whichever chunk gives a value first. surgeFrameSize comes from srge, or
  // from a clm of 2048 but not one of 1024. A negative, zero or shorter-than-8-byte srge is
  // skipped, and a later srge can still supply the value.
  const Case cases[] = {
      {"srge then clm", join({chunk("srge", srge_body(512)), chunk("clm ", bytes_of("<!>1024"))}), 512, 512},
      {"clm then srge", join({chunk("clm ", bytes_of("<!>1024")), chunk("srge", srge_body(512))}), 1024, 512},
      {"clm 2048 alone", chunk("clm ", bytes_of("<!>2048")), 2048, 2048},
      {"clm 1024 alone", chunk("clm ", bytes_of("<!>1024")), 1024, std::nullopt},
      {"srge alone", chunk("srge", srge_body(256)), 256, 256},
      {"negative srge ignored", join({chunk("srge", srge_body(-5)), chunk("srge", srge_body(64))}), 64, 64},
      {"zero srge ignored", chunk("srge", srge_body(0)), std::nullopt, std::nullopt},
      {"short srge ignored", chunk("srge", ByteVec{1, 0, 0, 0, 0, 4, 0}), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto audio = decodeWav(mono16(c.chunks, 8));
    ASSERT_TRUE(audio.ok()) << c.what;
    EXPECT_EQ(audio->frameSizeHint, c.hint) << c.what;
    EXPECT_EQ(audio->surgeFrameSize, c.surge) << c.what;
  }
}

TEST(DecodeWav, Wt3dShapes) {
  struct Case {
    const char* what;
    ByteVec chunks;
    std::size_t samples;
    std::optional<Wt3dShape> shape;
    std::optional<std::size_t> hint;
  };
  const ByteVec ab{'A', 0, 'B', 0};
  // The version-0 chunk is unusable, and per the case below the second wt3d chunk is not
  // consulted.
  ByteVec unusableThenGood = chunk("wt3d", wt3d_body(4, 2, 1, 1, {}, 0));
  const ByteVec good = chunk("wt3d", wt3d_body(4, 2, 1, 1));
  unusableThenGood.insert(unusableThenGood.end(), good.begin(), good.end());
  // 4 x 3 x 1 x 1 = 12 samples against the file's 8, so the shape is dropped while the clm value
  // of 4 still supplies the hint.
  ByteVec mismatchWithClm = chunk("wt3d", wt3d_body(4, 3, 1, 1));
  const ByteVec clm = chunk("clm ", bytes_of("<!>0004"));
  mismatchWithClm.insert(mismatchWithClm.end(), clm.begin(), clm.end());
  ByteVec cutNames = wt3d_body(2, 2, 1, 2, ab);
  cutNames[24] = 0xFF;  // names length far beyond the body: cut to what follows
  // Names are split at NULs, a trailing name without a NUL counts, and bytes of invalid UTF-8
  // become U+FFFD. The names are kept only when their count equals the layers: 2^23 NULs against
  // one layer are dropped. In the wrapping case 2^31 x 2^31 x 4 x 2 = 2^65, which is 0 modulo 2^64
  // and matches the 0 samples, but the shape is still rejected.
  const Case cases[] = {
      {"grid with names", chunk("wt3d", wt3d_body(2, 2, 1, 2, ab)), 8, Wt3dShape{{"A", "B"}, 2, 2, 1, 2, 7}, 2},
      {"names dropped on count mismatch", chunk("wt3d", wt3d_body(2, 2, 1, 3, ab)), 12, Wt3dShape{{}, 2, 2, 1, 3, 7},
       2},
      {"names cut at the body", chunk("wt3d", cutNames), 8, Wt3dShape{{"A", "B"}, 2, 2, 1, 2, 7}, 2},
      {"a block of 2^23 NULs names no layer", chunk("wt3d", wt3d_body(4, 2, 1, 1, ByteVec(std::size_t{1} << 23, 0))), 8,
       Wt3dShape{{}, 4, 2, 1, 1, 7}, 4},
      {"single empty name", chunk("wt3d", wt3d_body(8, 1, 1, 1, ByteVec{0})), 8, Wt3dShape{{""}, 8, 1, 1, 1, 7}, 8},
      {"name without its NUL", chunk("wt3d", wt3d_body(4, 1, 1, 2, ByteVec{'A', 0, 'B'})), 8,
       Wt3dShape{{"A", "B"}, 4, 1, 1, 2, 7}, 4},
      {"empty names between NULs", chunk("wt3d", wt3d_body(1, 1, 1, 3, ByteVec{'x', 0, 0, 'y', 0})), 3,
       Wt3dShape{{"x", "", "y"}, 1, 1, 1, 3, 7}, 1},
      {"invalid UTF-8 replaced", chunk("wt3d", wt3d_body(1, 1, 1, 1, ByteVec{'a', 0xFF, 'b', 0})), 1,
       Wt3dShape{{"a\xEF\xBF\xBD"
                  "b"},
                 1,
                 1,
                 1,
                 1,
                 7},
       1},
      {"product differs: dropped, clm used", mismatchWithClm, 8, std::nullopt, 4},
      {"second wt3d never examined", unusableThenGood, 8, std::nullopt, std::nullopt},
      {"zero rows unusable", chunk("wt3d", wt3d_body(4, 2, 0, 1)), 8, std::nullopt, std::nullopt},
      {"short body unusable", chunk("wt3d", ByteVec(27, 1)), 8, std::nullopt, std::nullopt},
      {"overflowing product dropped", chunk("wt3d", wt3d_body(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu)), 8,
       std::nullopt, std::nullopt},
      {"product wrapping to the count dropped", chunk("wt3d", wt3d_body(0x80000000u, 0x80000000u, 4, 2)), 0,
       std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto audio = decodeWav(mono16(c.chunks, c.samples));
    ASSERT_TRUE(audio.ok()) << c.what;
    EXPECT_EQ(audio->shape, c.shape) << c.what;
    EXPECT_EQ(audio->frameSizeHint, c.hint) << c.what;
  }
}

}  // namespace
}  // namespace lumencore
