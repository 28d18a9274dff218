// Independent tools read what we write: ogginfo finds every page sound, speexdec
// decodes it, and what our reader plays matches speexdec's sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kit/audio/WavFile.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Paths.h"
#include "media/VoiceTestSupport.h"

namespace hl {
namespace {

bool toolInstalled(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command line of quoted sandbox paths; its output in `output`.
int runTool(const std::string& commandLine, const std::string& outputFile, std::string& output) {
  int status = std::system((commandLine + " >'" + outputFile + "' 2>&1").c_str());
  std::ifstream in(outputFile);
  std::stringstream text;
  text << in.rdbuf();
  output = text.str();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The best normalised correlation of `b` against `a` over lags up to `maxLag`.
double bestCorrelation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, int maxLag) {
  double best = -1;
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      long j = static_cast<long>(i) + lag;
      if (j < 0 || j >= static_cast<long>(b.size())) continue;
      ab += double(a[i]) * b[j];
      aa += double(a[i]) * a[i];
      bb += double(b[j]) * b[j];
    }
    if (aa > 0 && bb > 0) best = std::max(best, ab / std::sqrt(aa * bb));
  }
  return best;
}

class VoiceFileToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!toolInstalled("speexdec") || !toolInstalled("ogginfo"))
      GTEST_SKIP() << "speexdec and ogginfo (Debian speex, vorbis-tools) are not installed";
    kit::RunLoop::main().reset();
    dir = kit::paths::join(kit::paths::tmp(), "tools");
    std::filesystem::create_directories(dir);
    speech = voicetest::speechSamples();
    ASSERT_GT(speech.size(), 8000u);
    spx = kit::paths::join(dir, "speech.spx");
    voicetest::writeVoiceFile(spx, speech);
  }
  void TearDown() override {
    kit::Config::shared().reset();
    kit::RunLoop::main().reset();
  }

  std::string file(const std::string& name) const { return kit::paths::join(dir, name); }

  std::string dir, spx;
  std::vector<std::int16_t> speech;
};

TEST_F(VoiceFileToolsTest, OgginfoReadsEveryPageWithoutCrcOrSequenceErrors) {
  std::string report;
  runTool("ogginfo '" + spx + "'", file("ogginfo.txt"), report);
  EXPECT_NE(report.find("type speex"), std::string::npos) << report;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    bool problem = line.find("ERROR") != std::string::npos || line.find("WARNING") != std::string::npos ||
                   line.find("CRC") != std::string::npos || line.find("sequence") != std::string::npos ||
                   line.find("hole") != std::string::npos;
    // The format calls for an end-of-stream flag that our files never set.
    bool expected = line.find("EOS not set") != std::string::npos;
    EXPECT_TRUE(!problem || expected) << line;
  }
}

TEST_F(VoiceFileToolsTest, SpeexdecDecodesAndOurPlaybackSoundsTheSame) {
  std::string log;
  ASSERT_EQ(runTool("speexdec '" + spx + "' '" + file("speexdec.wav") + "'", file("speexdec.txt"), log), 0) << log;
  auto decoded = kit::audio::readWav(file("speexdec.wav"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->sampleRate, 8000u);
  EXPECT_EQ(decoded->channels, 1);
  // Every full 160-sample frame is one packet. Our granule positions count every
  // frame, so speexdec keeps them all (it trims its lookahead only from a stream
  // whose first granule position says so).
  std::size_t packets = speech.size() / 160;
  EXPECT_EQ(decoded->samples.size(), packets * 160);

  // Our reader plays into the file device.
  kit::Config::shared().set("audio.device", "file");
  kit::Config::shared().set("audio.fileOut", file("played.wav"));
  auto reader = Decapsulator::initWithFileName(spx);
  auto delegate = std::make_shared<voicetest::PlaybackDelegate>();
  reader->setDelegate(delegate);
  reader->play();
  ASSERT_TRUE(voicetest::playUntilOver(delegate));
  reader->stopPlaying();
  auto played = kit::audio::readWav(file("played.wav"));
  ASSERT_TRUE(played);
  EXPECT_EQ(played->samples.size(), packets * 160);
  double match = bestCorrelation(played->samples, decoded->samples, 400);
  RecordProperty("correlation", std::to_string(match));
  EXPECT_GT(match, 0.99);
  // And both sound like the speech that was recorded.
  EXPECT_GT(bestCorrelation(std::vector<std::int16_t>(speech.begin(), speech.begin() + packets * 160),
                            decoded->samples, 400),
            0.5);
}

}  // namespace
}  // namespace hl
