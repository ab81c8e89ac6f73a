// Sound files: WAV in every supported encoding, damaged files, Ogg Vorbis made by oggenc, and
// loading clips from disk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "WavBuilder.h"
#include "host/audio/Audio.h"
#include "host/audio/AudioDecoders.h"
#include "host/system/Files.h"
#include "support/HeadlessWorld.h"

using namespace Host;
using namespace TestAudio;

namespace {

std::optional<PcmSound> DecodeWav(const Bytes& b, std::string& error) {
  return AudioDecoding::DecodeWav(b.data(), b.size(), error);
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(WavDecoding, EveryEncodingGivesTheSameSamples) {
  struct Case {
    const char* name;
    WavFormat format;
    int tolerance;  // in 16-bit steps: 8-bit files carry less; wider ones are cut to their top 16 bits
  };
  // One 8-bit step equals 256 of the 16-bit steps compared here. Cutting a wider sample to its top
  // 16 bits can lose nearly a whole step on top of the rounding, hence the 2.
  const std::vector<Case> cases = {
      {"8-bit", {1, 1, 8000, 8, false}, 256},          {"16-bit", {1, 1, 8000, 16, false}, 1},
      {"24-bit", {1, 1, 44100, 24, false}, 2},         {"32-bit", {1, 1, 48000, 32, false}, 2},
      {"float", {3, 1, 22050, 32, false}, 1},          {"double", {3, 1, 22050, 64, false}, 1},
      {"stereo 16-bit", {1, 2, 11025, 16, false}, 1},  {"extensible 24-bit stereo", {1, 2, 96000, 24, true}, 2},
      {"extensible float", {3, 1, 8000, 32, true}, 1},
  };
  const std::vector<double> values = {0, 0.5, -0.5, 0.999, -0.999, 0.25, -0.125, 0.001};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto pcm = DecodeWav(Wav(c.format, values), error);
    ASSERT_TRUE(pcm) << error;
    EXPECT_EQ(pcm->channels, c.format.channels);
    EXPECT_EQ(pcm->frequency, static_cast<int>(c.format.rate));
    ASSERT_EQ(pcm->samples.size(), values.size());
    EXPECT_EQ(pcm->Frames(), values.size() / static_cast<std::size_t>(c.format.channels));
    for (std::size_t i = 0; i < values.size(); ++i)
      EXPECT_NEAR(pcm->samples[i], values[i] * 32767, c.tolerance) << "sample " << i;
  }
}

TEST(WavDecoding, FloatSamplesOutsideTheRangeAreClipped) {
  std::string error;
  // Clipping is symmetric, so -3.0 becomes -32767 and not -32768. NaN has no place in the range
  // and becomes 0.
  auto pcm = DecodeWav(Wav({3, 1, 8000, 32, false}, {2.0, -3.0, std::nan("")}), error);
  ASSERT_TRUE(pcm) << error;
  EXPECT_EQ(pcm->samples, (std::vector<std::int16_t>{32767, -32767, 0}));
}

TEST(WavDecoding, ChunksAreFoundInAnyOrderAndOddChunksArePadded) {
  WavFormat f{1, 1, 8000, 8, false};  // 8-bit with 3 samples: an odd data chunk
  Bytes odd;
  PutTag(odd, "LIST");
  Put32(odd, 3);
  odd.insert(odd.end(), {'a', 'b', 'c', 0});  // 3 bytes and the pad byte
  // The data chunk comes before the format that describes it, so its samples cannot be interpreted
  // when it is first met. Overlooking the pad after the 3-byte chunk would shift the next tag by
  // one byte.
  Bytes file = Riff({odd, DataChunk(f, {0.5, -0.5, 0}), FormatChunk(f)});
  file.insert(file.end(), {1, 2, 3});  // bytes after the RIFF chunk are not part of it
  std::string error;
  auto pcm = DecodeWav(file, error);
  ASSERT_TRUE(pcm) << error;
  ASSERT_EQ(pcm->samples.size(), 3u);
  // 0.5 is stored as 64 above the 8-bit midpoint of 128, and 64 times 256 is 16384.
  EXPECT_NEAR(pcm->samples[0], 16384, 256);
  EXPECT_NEAR(pcm->samples[1], -16384, 256);

  // A partial last frame is dropped, not read past.
  WavFormat stereo{1, 2, 8000, 16, false};
  Bytes data;
  PutTag(data, "data");
  Put32(data, 6);  // one and a half frames
  // Raw integers allow an exact comparison. A stereo 16-bit frame takes 4 bytes, so 100 and 200
  // form the one whole frame and the 2 bytes of 300 are left over.
  for (std::uint32_t v : {100u, 200u, 300u}) Put16(data, v);
  pcm = DecodeWav(Riff({FormatChunk(stereo), data}), error);
  ASSERT_TRUE(pcm) << error;
  EXPECT_EQ(pcm->samples, (std::vector<std::int16_t>{100, 200}));
}

TEST(WavDecoding, DamagedAndUnsupportedFilesSayWhy) {
  const WavFormat f;
  const Bytes good = Wav(f, {0.1, 0.2, 0.3, 0.4});
  auto withFormat = [](WavFormat g) { return Wav(g, {0.1, 0.2}); };
  // Overwrites bytes in a copy of the good file, lowest byte first. The offsets used below depend
  // on its 16-byte format chunk: 0 is the RIFF tag, 4 the RIFF length, 32 the frame size and 40
  // the data length.
  auto patched = [&](std::size_t at, std::uint32_t value, int bytes) {
    Bytes b = good;
    for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return b;
  };
  Bytes shortFormat;
  PutTag(shortFormat, "fmt ");
  Put32(shortFormat, 14);
  // These zeros would also mean no channels, so the expected message shows that the chunk's length
  // is judged before its fields.
  shortFormat.resize(shortFormat.size() + 14);
  Bytes emptyData;
  PutTag(emptyData, "data");
  Put32(emptyData, 0);
  WavFormat ext{1, 1, 8000, 16, true};
  Bytes badGuid = FormatChunk(ext);
  // After the 8 bytes of tag and length, 24 bytes come before the sub-format, whose first two hold
  // the format tag. Offset 26 therefore damages the fixed part and leaves the tag at 1.
  badGuid[8 + 26] ^= 0xFF;
  Bytes shortExt = FormatChunk(ext);
  shortExt[8 + 16] = 10;  // cbSize below 22

  struct Case {
    const char* name;
    Bytes file;
    const char* reason;
  };
  // A length of 0xFFFFFFF0 added to the data offset 44 would wrap in 32 bits to 28, which looks
  // like a place inside the 52-byte file. The RIFF length case states 52 where 44 bytes follow
  // that field.
  const std::vector<Case> cases = {
      {"empty", {}, "too short"},
      {"big-endian RIFX", patched(0, 'R' | 'I' << 8 | 'F' << 16 | 'X' << 24, 4), "not a RIFF WAVE"},
      {"RIFF length past the end", patched(4, static_cast<std::uint32_t>(good.size()), 4), "header says"},
      {"chunk past the end", patched(40, 1000, 4), "chunk claims"},
      {"chunk length near 4 GiB", patched(40, 0xFFFFFFF0u, 4), "chunk claims"},
      {"short format chunk", Riff({shortFormat, DataChunk(f, {0.1})}), "shorter than the 16"},
      {"no channels", withFormat({1, 0, 8000, 16, false}), "no channels"},
      {"six channels", withFormat({1, 6, 8000, 16, false}), "6 channels"},
      {"sample rate 0", withFormat({1, 1, 0, 16, false}), "sample rate"},
      {"12-bit", withFormat({1, 1, 8000, 12, false}), "12-bit"},
      {"16-bit float", withFormat({3, 1, 8000, 16, false}), "floating-point"},
      {"ADPCM", withFormat({2, 1, 8000, 16, false}), "compressed (format 2)"},
      {"frame size wrong", patched(32, 3, 2), "frame size"},
      {"no data chunk", Riff({FormatChunk(f)}), "no data chunk"},
      {"no format chunk", Riff({DataChunk(f, {0.1})}), "no format chunk"},
      {"no samples", Riff({FormatChunk(f), emptyData}), "contains no sound"},
      {"unknown extensible sub-format", Riff({badGuid, DataChunk(ext, {0.1})}), "sub-format"},
      {"extensible too short", Riff({shortExt, DataChunk(ext, {0.1})}), "too short for that"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(DecodeWav(c.file, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(WavDecoding, EveryTruncationOfAFileIsRefusedSafely) {
  const WavFormat f{1, 2, 8000, 24, true};
  // The extensible format has the longest header, 68 bytes with the tags. With 80 stereo frames of
  // 6 bytes the file has 548 bytes, so the loop tries lengths 0 to 547.
  Bytes good = Riff({FormatChunk(f), DataChunk(f, Tone(8000, 0.01, {440, 660}, 0.5))});
  for (std::size_t n = 0; n < good.size(); ++n) {
    // A separate copy ends at n, so a read past the cut leaves the vector and a memory checker can
    // catch it.
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    std::string error;
    EXPECT_FALSE(AudioDecoding::Decode(cut.data(), cut.size(), error)) << n;
    EXPECT_FALSE(error.empty()) << n;
  }
  std::string error;
  // The whole file must decode, or the refusals above would prove nothing.
  EXPECT_TRUE(AudioDecoding::Decode(good.data(), good.size(), error)) << error;
}

class ClipLoading : public TestSupport::HeadlessWorldTest {};

TEST_F(ClipLoading, AClipComesFromAWavFileByContentAndRelativePathsAreAppData) {
  ASSERT_TRUE(Files::CreateDirectories(AppDataDir() + "/Sounds"));
  WavFormat f{1, 2, 22050, 16, false};
  // Named .ogg on purpose: the content decides.
  WriteFile(AppDataDir() + "/Sounds/cut.ogg", Wav(f, Tone(22050, 0.5, {440, 880}, 0.5)));
  auto clip = AudioClip::Load("Sounds/cut.ogg");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->Frequency(), 22050);
  // Samples counts frames, not values: half a second at 22050 Hz is 11025, though the two channels
  // hold 22050 values.
  EXPECT_EQ(clip->Samples(), 11025);
  EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
  EXPECT_NE(clip->Name().find("cut.ogg"), std::string::npos);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);

  auto again = AudioClip::Load(AppDataDir() + "/Sounds/cut.ogg");
  ASSERT_TRUE(again);
  // The absolute path names the same file, yet the second Load makes a new clip with its own
  // serial instead of sharing the first.
  EXPECT_NE(again->Serial(), clip->Serial());
}

TEST_F(ClipLoading, MissingOrDamagedFilesLogWhichAndWhyAndGiveNothing) {
  EXPECT_EQ(AudioClip::Load("Sounds/none.wav"), nullptr);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "none.wav"));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "cannot be loaded"));

  Bytes damaged = Wav({}, {0.1, 0.2});
  // One 16-bit sample is cut off while the RIFF header keeps the old length: it says 40 bytes and
  // 38 follow.
  damaged.resize(damaged.size() - 2);
  WriteFile(PersistentDir() + "/damaged.wav", damaged);
  mLog.Clear();
  EXPECT_EQ(AudioClip::Load(PersistentDir() + "/damaged.wav"), nullptr);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "damaged.wav"));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "header says"));

  mLog.Clear();
  EXPECT_EQ(AudioClip::FromBytes("noise", {'O', 'g', 'g', 'S', 1, 2, 3, 4, 5, 6, 7, 8, 9}), nullptr);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "\"noise\" cannot be loaded"));
  mLog.Clear();
  EXPECT_EQ(AudioClip::FromBytes("text", {'h', 'e', 'l', 'l', 'o'}), nullptr);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "neither a WAV nor an Ogg"));

  mLog.Clear();
  // Each call breaks one rule: three channels, though 30 samples divide evenly; 3 samples that do
  // not fill two-channel frames; a rate of 10 Hz. Each refusal logs one error, hence the count of
  // 3.
  EXPECT_EQ(AudioClip::Create("bad", 3, 8000, std::vector<std::int16_t>(30)), nullptr);
  EXPECT_EQ(AudioClip::Create("bad", 2, 8000, std::vector<std::int16_t>(3)), nullptr);
  EXPECT_EQ(AudioClip::Create("bad", 1, 10, std::vector<std::int16_t>(3)), nullptr);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 3);
}

// Ogg Vorbis files are made at test time by Debian's oggenc (vorbis-tools) from a WAV we write.
class OggDecoding : public ClipLoading {
 protected:
  // Writes a WAV, has oggenc turn it into an Ogg file beside it and loads that. ASSERT macros do
  // not work in a function that returns a value, so a missing encoder is recorded as a failure and
  // the null clip stops the caller at its own ASSERT_TRUE.
  std::shared_ptr<AudioClip> Encode(const std::string& name, const WavFormat& f, const std::vector<double>& samples) {
    std::string oggenc = VANTOR_OGGENC;
    if (oggenc.empty()) {
      ADD_FAILURE() << "oggenc was not found when the build was configured: install Debian's vorbis-tools";
      return nullptr;
    }
    std::string wav = PersistentDir() + "/" + name + ".wav", ogg = PersistentDir() + "/" + name + ".ogg";
    WriteFile(wav, Wav(f, samples));
    std::string command = "'" + oggenc + "' -Q -q 6 -o '" + ogg + "' '" + wav + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return AudioClip::Load(ogg);
  }
};

// Sign changes of one channel: a pure tone of f Hz has 2 f per second.
int Crossings(const AudioClip& clip, int channel) {
  int n = 0;
  const auto& d = clip.Data();
  // Starts at the channel's second frame so that the look back by one frame stays inside the data.
  // Zero counts as positive.
  for (std::size_t i = static_cast<std::size_t>(channel) + static_cast<std::size_t>(clip.Channels()); i < d.size();
       i += static_cast<std::size_t>(clip.Channels()))
    if ((d[i - static_cast<std::size_t>(clip.Channels())] < 0) != (d[i] < 0)) ++n;
  return n;
}

// Squares are summed over one channel and divided by its frame count, so the clip must not be
// empty. A sine of amplitude A gives A divided by the square root of 2.
double Rms(const AudioClip& clip, int channel) {
  double sum = 0;
  const auto& d = clip.Data();
  for (std::size_t i = static_cast<std::size_t>(channel); i < d.size(); i += static_cast<std::size_t>(clip.Channels()))
    sum += static_cast<double>(d[i]) * d[i];
  return std::sqrt(sum / clip.Samples());
}

TEST_F(OggDecoding, ToneSurvivesEncodingAndDecoding) {
  auto mono = Encode("mono", {1, 1, 22050, 16, false}, Tone(22050, 0.5, {440}, 0.5));
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->Channels(), 1);
  EXPECT_EQ(mono->Frequency(), 22050);
  // Vorbis is lossy, so length, pitch and loudness are checked within margins. 440 Hz for 0.5 s
  // changes sign 440 times, and an amplitude of 0.5 gives an RMS of about 11585, allowed to be 10
  // percent off.
  EXPECT_NEAR(mono->Samples(), 11025, 110);
  EXPECT_NEAR(Crossings(*mono, 0), 440, 8);
  EXPECT_NEAR(Rms(*mono, 0), 0.5 / std::sqrt(2.0) * 32767, 0.1 * 11585);

  auto stereo = Encode("stereo", {1, 2, 44100, 16, false}, Tone(44100, 0.25, {300, 1200}, 0.4));
  ASSERT_TRUE(stereo);
  EXPECT_EQ(stereo->Channels(), 2);
  EXPECT_EQ(stereo->Frequency(), 44100);
  EXPECT_NEAR(stereo->Length(), 0.25f, 0.01f);
  // A frequency of its own for each channel reveals swapped or mixed channels: 2 x 300 x 0.25 is
  // 150, and 2 x 1200 x 0.25 is 600.
  EXPECT_NEAR(Crossings(*stereo, 0), 150, 6);
  EXPECT_NEAR(Crossings(*stereo, 1), 600, 12);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

TEST_F(OggDecoding, DamagedOggFilesGiveNothingAndSayWhy) {
  auto clip = Encode("tone", {1, 1, 22050, 16, false}, Tone(22050, 0.2, {440}, 0.5));
  ASSERT_TRUE(clip);
  auto bytes = Files::ReadBytes(PersistentDir() + "/tone.ogg");
  ASSERT_TRUE(bytes);
  // The stream headers broken one by one, and the file cut inside them.
  for (std::size_t at : {std::size_t{30}, std::size_t{60}, bytes->size() / 8}) {
    Bytes broken = *bytes;
    for (std::size_t i = at; i < at + 16 && i < broken.size(); ++i) broken[i] ^= 0x5A;
    std::string error;
    auto pcm = AudioDecoding::DecodeOgg(broken.data(), broken.size(), error);
    // The decoder may get past such damage, so success is accepted; a refusal has to come with a
    // reason.
    if (!pcm) {
      EXPECT_FALSE(error.empty());
    }
  }
  for (std::size_t n : {std::size_t{4}, std::size_t{27}, std::size_t{80}}) {
    std::string error;
    // The pointer still leads to the whole file; n alone tells the decoder where the data ends.
    EXPECT_FALSE(AudioDecoding::DecodeOgg(bytes->data(), n, error)) << n;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
