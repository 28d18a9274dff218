// The kit's media operations against the stand-in's IM HTTP service: a picture of the
// upload folder only by a plain name, a download into a fresh local name that the
// store's message and its conversation then point at, and cancels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "im/HOZUtil.h"
#include "im/net/QuvImKit.h"
#include "im/store/MTDatabase.h"
#include "im/store/QuvChatManager.h"
#include "im/store/QuvConversation.h"
#include "im/voice/HOZVoiceMsgEngine.h"
#include "kit/foundation/Paths.h"
#include "tests/ImHttpTestSupport.h"

namespace hl {
namespace {

// Adds nothing to the base fixture. Kit work hops between the send-file queue, the transfer engine
// and the main run loop, so these tests pump the loop with until() or settle() before they read a
// result.
class ImKitMediaTest : public testing::ImHttpTest {};

TEST_F(ImKitMediaTest, PicturesOnlyByAPlainNameInTheUploadFolder) {
  std::string name = "picture.png";
  // copy_file makes no folders, so the upload folder has to exist first.
  std::filesystem::create_directories(std::filesystem::path(im::HOZUtil::getAbsolutePath(name)).parent_path());
  std::filesystem::copy_file(kit::paths::join(kit::paths::resources(), "images/main_badge@3x.png"),
                             im::HOZUtil::getAbsolutePath(name), std::filesystem::copy_options::overwrite_existing);
  EXPECT_TRUE(kit().imagedWithFileName(name));
  // A real picture is put at a/b.jpg, so the refusal of that name below comes from its form and
  // not from a missing file.
  std::filesystem::create_directories(im::HOZUtil::getAbsolutePath("a"));
  std::filesystem::copy_file(im::HOZUtil::getAbsolutePath(name), im::HOZUtil::getAbsolutePath("a/b.jpg"),
                             std::filesystem::copy_options::overwrite_existing);
  // Of these only missing.png is a plain file name; it fails because no such file lies in the
  // folder.
  for (const char* bad : {"../x.jpg", "a/b.jpg", "..", ".", "", "missing.png", "a\\b.jpg"}) {
    EXPECT_FALSE(kit().imagedWithFileName(bad)) << bad;
  }
}

TEST_F(ImKitMediaTest, ADownloadLandsInAFreshNameAndTheStoreSeesIt) {
  const std::string body(30000, 'q');
  service.scriptAnswers("/upload/doc.bin", {{200, "application/octet-stream", body, false}});
  im::MTDatabase::initDatabaseWithName("media-test");
  auto message = std::make_shared<im::QuvMessageFileNormal>(im::kQuvChatSingle, "2002", "");
  // With no local path at the start, the path found after the download can only have come from the
  // download.
  message->localPath.reset();
  message->remoteUrl = url("/upload/doc.bin");
  message->fileSize = static_cast<std::int64_t>(body.size());
  std::atomic<bool> added{false};
  im::QuvChatManagerInstance().addMessage(message, [&] { added = true; });
  // The message must be in the store before the download starts, since the download updates it
  // there by id.
  ASSERT_TRUE(until([&] { return added.load(); }));

  // The download works on a copy: the conversation's last message is updated by id.
  auto copy = std::dynamic_pointer_cast<im::QuvMessageFile>(message->copy());
  ASSERT_TRUE(copy);
  std::vector<float> progress;
  std::atomic<int> successes{0}, failures{0};
  kit().downloadMessageFile(
      copy, [&](const im::QuvMessagePtr&, float fraction) { progress.push_back(fraction); },
      [&](const im::QuvMessagePtr& m) {
        EXPECT_TRUE(kit::RunLoop::main().isLoopThread());
        EXPECT_EQ(m, copy);
        ++successes;
      },
      [&](const im::QuvMessagePtr&) { ++failures; });
  // Counting both outcomes ends the wait on a failure too, so the assertion below reports it at
  // once and not after the time limit.
  ASSERT_TRUE(until([&] { return successes.load() + failures.load() == 1; }));
  settle();
  ASSERT_EQ(successes.load(), 1);
  ASSERT_TRUE(copy->localPath);
  // The name x is used only for its parent folder; no such file needs to exist.
  std::string uploadFolder = im::HOZUtil::getAbsolutePath("x");
  EXPECT_EQ(std::filesystem::path(*copy->localPath).parent_path(), std::filesystem::path(uploadFolder).parent_path());
  std::ifstream in(*copy->localPath, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), body);
  auto conversation = im::QuvChatManagerInstance().getConversation("2002", im::kQuvChatSingle);
  // Lets the work queued for the database finish before the conversation's last message is read.
  im::MTDatabase::databaseQueue()->waitIdle();
  ASSERT_TRUE(conversation->message);
  auto last = std::dynamic_pointer_cast<im::QuvMessageFile>(conversation->message);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->localPath, copy->localPath);

  // A second download of the same message gets a name of its own.
  std::optional<std::string> first = copy->localPath;
  service.scriptAnswers("/upload/doc.bin", {{200, "application/octet-stream", body, false}});
  kit().downloadMessageFile(copy, nullptr, [&](const im::QuvMessagePtr&) { ++successes; }, nullptr);
  // The counter goes on from the first download, so the second success makes it 2.
  ASSERT_TRUE(until([&] { return successes.load() == 2; }));
  settle();
  EXPECT_NE(copy->localPath, first);
  // The earlier file must survive: a new download neither overwrites nor removes it.
  EXPECT_TRUE(std::filesystem::exists(*first));
}

TEST_F(ImKitMediaTest, CancelOfATextDoesNothingAndOfADownloadForgetsIt) {
  auto text = std::make_shared<im::QuvMessageText>(im::kQuvChatSingle, "2002", "hello");
  kit().cancelDownload(text);
  // Cancels and downloads are handled on the send-file queue, so the count is read only once that
  // queue is idle.
  im::QuvImKit::sendFileDispatchQueue()->waitIdle();
  EXPECT_EQ(kit().pendingUploads(), 0u);

  service.scriptAnswers("/upload/slow.bin", {{200, "application/octet-stream", std::string(1000, 's'), false}});
  auto file = std::make_shared<im::QuvMessageFileNormal>(im::kQuvChatSingle, "2002", "");
  file->remoteUrl = url("/upload/slow.bin");
  kit().downloadMessageFile(file, nullptr, nullptr, nullptr);
  im::QuvImKit::sendFileDispatchQueue()->waitIdle();
  // Downloads count as pending uploads too. The main run loop is not run here, so the reply cannot
  // be handled and the entry stays at 1 however fast the service answers.
  EXPECT_EQ(kit().pendingUploads(), 1u);
  // Cancelling an unrelated message while a download is pending must leave that download alone.
  kit().cancelDownload(text);
  im::QuvImKit::sendFileDispatchQueue()->waitIdle();
  EXPECT_EQ(kit().pendingUploads(), 1u);
  kit().cancelDownload(file);
  im::QuvImKit::sendFileDispatchQueue()->waitIdle();
  EXPECT_EQ(kit().pendingUploads(), 0u);
}

TEST_F(ImKitMediaTest, VoiceOperationsPassThroughToTheEngine) {
  kit().stopAll();
  // The kit has turned speaker mode on at its creation, through the engine.
  EXPECT_TRUE(im::HOZVoiceMsgEngine::Instance()->autoLoudSpeakerMode());
  ASSERT_TRUE(kit().startRecording(nullptr));
  // A second start is refused while the first recording runs.
  EXPECT_FALSE(kit().startRecording(nullptr));
  // Starts at -1 so that the 0 checked below proves the call wrote the length.
  std::int32_t length = -1;
  EXPECT_EQ(kit().stopRecording(true, &length), std::nullopt);
  EXPECT_EQ(length, 0);
}

}  // namespace
}  // namespace hl
