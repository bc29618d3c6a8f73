// The coin chime's bytes: the exact WAV header and length, the ±32000 full scale, the silent first
// samples of each strike, and every sample against an independent numpy recomputation.

#include "ui/CoinSound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace brisel::ui::test {
namespace {

// Reads one 16-bit sample. The samples begin after the 44 header bytes and are stored low byte
// first. The cast back to 16 bits restores the sign: the bytes 00 83 make 33536, which becomes
// -32000.
std::int16_t sample(const std::vector<std::uint8_t>& wav, int index) {
  const auto at = static_cast<std::size_t>(44 + index * 2);
  return static_cast<std::int16_t>(wav[at] | (wav[at + 1] << 8));
}

TEST(CoinSound, TheFileIsACanonicalPcmWaveOfTheExactLength) {
  const auto& wav = CoinSound::wav();
  // The other sizes follow from this one: 66194 less the 44 header bytes is 66150 bytes of data,
  // or 33075 samples, and 0.75 s at 44100 a second. The length is asserted because the reads below
  // index the bytes unchecked.
  ASSERT_EQ(wav.size(), 66194u);
  const std::string tags(wav.begin(), wav.begin() + 44);
  EXPECT_EQ(tags.substr(0, 4), "RIFF");
  EXPECT_EQ(tags.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(tags.substr(36, 4), "data");
  const auto u32 = [&](int at) {
    return static_cast<std::uint32_t>(wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | wav[at + 3] << 24);
  };
  const auto u16 = [&](int at) { return static_cast<std::uint16_t>(wav[at] | wav[at + 1] << 8); };
  // The RIFF size leaves out its own tag and size field, so it is the file length less 8.
  EXPECT_EQ(u32(4), 66186u);
  EXPECT_EQ(u32(16), 16u);
  EXPECT_EQ(u16(20), 1);
  EXPECT_EQ(u16(22), 1);
  EXPECT_EQ(u32(24), 44100u);
  // Bytes per second: 44100 samples of 2 bytes on one channel.
  EXPECT_EQ(u32(28), 88200u);
  EXPECT_EQ(u16(32), 2);
  EXPECT_EQ(u16(34), 16);
  EXPECT_EQ(u32(40), 66150u);
}

TEST(CoinSound, SamplesStayWithinFullScaleAndEachStrikeStartsSilent) {
  const auto& wav = CoinSound::wav();
  int loudest = 0;
  for (int i = 0; i < CoinSound::sampleCount; ++i) loudest = std::max(loudest, std::abs(int{sample(wav, i)}));
  EXPECT_LE(loudest, 32000);
  EXPECT_GT(loudest, 10000);
  EXPECT_EQ(sample(wav, 0), 0);
  // Built once: every play wraps the same bytes.
  EXPECT_EQ(&CoinSound::wav(), &wav);
}

TEST(CoinSound, SamplesMatchAnIndependentRecomputation) {
  // The process id keeps test runs going on at the same time from overwriting each other's file.
  const auto file =
      std::filesystem::temp_directory_path() / ("brisel-coin-" + std::to_string(::getpid()) + ".wav");
  {
    const auto& wav = CoinSound::wav();
    // The inner block closes the stream, which flushes it, before the script opens the file.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  }
  const std::string command =
      "/usr/bin/python3 -B " BRISEL_SOURCE_DIR "/tests/ui/coin_sound_oracle.py '" + file.string() + "'";
  // The status is kept so that the file is removed before the check, whether or not the samples
  // agree.
  const int status = std::system(command.c_str());
  std::filesystem::remove(file);
  EXPECT_EQ(status, 0) << "the numpy recomputation disagrees (see its output above)";
}

}  // namespace
}  // namespace brisel::ui::test
