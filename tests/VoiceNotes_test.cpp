// Voice notes fetched from the stand-in's content server over loopback: each button
// gets the file of its own note, a table that reloads its rows fetches each note
// once, and addresses or bodies the voice reader would not take are not stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "kit/foundation/Config.h"
#include "kit/foundation/RunLoop.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "media/PlayAudioButton.h"
#include "media/PlayerManager.h"
#include "media/VoiceNoteDownloads.h"
#include "platform/HttpConnctionManager.h"
#include "standin/MessageCommands.h"
#include "standin/Platform.h"
#include "standin/StopTestServers.h"
#include "store/LocalImageHelper.h"
#include "kit/testing/RequestsInFlight.h"

namespace hl {
namespace {

// Binary mode keeps the bytes as stored, so the result can be compared with the served text
// exactly. A file that cannot be opened gives an empty string, which matches none of the notes
// used here.
std::string voiceNotesRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts the entries directly in the folder. The error_code overload makes a missing folder behave
// like an empty one: the iterator starts at the end and the count is 0, with no exception.
std::size_t voiceNotesFileCount(const std::string& folder) {
  std::error_code ignored;
  std::size_t count = 0;
  for (auto it = std::filesystem::directory_iterator(folder, ignored); it != std::filesystem::directory_iterator();
       ++it)
    ++count;
  return count;
}

// A table of voice rows, each row a new cell with a new button for its note's
// address (no reuse: every reload makes new buttons).
struct VoiceNotesTable : kit::TableViewDataSource {
  std::vector<std::string> urls;
  // Grows with every reload and is never cleared, so the buttons of the latest reload are at the
  // back. It also keeps earlier buttons alive after their cells have gone.
  std::vector<std::shared_ptr<PlayAudioButton>> buttons;
  int numberOfRowsInSection(kit::TableView&, int) override { return static_cast<int>(urls.size()); }
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&, const kit::IndexPath& at) override {
    auto cell = std::make_shared<kit::TableViewCell>();
    auto button = std::make_shared<PlayAudioButton>();
    button->setDirectionWithUrl(false, kit::Rect(20, 5, 140, 30), urls[static_cast<std::size_t>(at.row)]);
    cell->contentView()->addSubview(button);
    buttons.push_back(button);
    return cell;
  }
};

class VoiceNotesTest : public kit::KeyWindowTest {
 protected:
  static void SetUpTestSuite() {
    standin::testPlatform();
    HttpConnctionManager::sharedInstance();
  }
  void SetUp() override {
    kit::KeyWindowTest::SetUp();
    // Requests still under way from an earlier test must end before the resets below, or a late
    // one could be counted here or leave a file in the emptied folder.
    kit::testing::finishRequestsInFlight();
    standin::testPlatform().reset();
    VoiceNoteDownloads::shared().reset();
    PlayerManager::sharedManager().reset();
    folder = LocalImageHelper::getStoredFilePath(false);
    // The tests compare exact file counts, so the folder starts out present and empty. A folder
    // that did not exist before is no failure, hence the ignored errors.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
  }
  void TearDown() override {
    VoiceNoteDownloads::shared().reset();
    PlayerManager::sharedManager().reset();
    kit::KeyWindowTest::TearDown();
  }

  // Keeps `data` on the content server; its address.
  static std::string serve(const std::string& data) {
    std::string path = standin::messages::keepUpload(standin::testPlatform().store(), "1", "voice.spx", data);
    // Nothing is put between port and path, so the path from keepUpload has to start with a slash.
    return "http://127.0.0.1:" + std::to_string(kit::Config::shared().integer("servers.content.port")) + path;
  }
  static std::size_t downloadsServed() {
    std::size_t count = 0;
    // Different notes share this path, so the count says how many downloads reached the server,
    // not which notes they were.
    for (const auto& request : standin::testPlatform().received())
      if (request.path == standin::messages::kUploadPath) ++count;
    return count;
  }

  std::string folder;
};

TEST_F(VoiceNotesTest, TwoButtonsDownloadingDifferentNotesEachGetTheirOwnFile) {
  // The two texts differ in words and in length, so swapped or mixed files would show in the
  // comparisons below.
  const std::string noteA = "OggS first note", noteB = "OggS second note, a little longer";
  const std::string urlA = serve(noteA), urlB = serve(noteB);
  auto a = std::make_shared<PlayAudioButton>(), b = std::make_shared<PlayAudioButton>();
  a->setDirectionWithUrl(false, kit::Rect(0, 0, 140, 30), urlA);
  b->setDirectionWithUrl(false, kit::Rect(0, 40, 140, 30), urlB);
  // Checked before the run loop is turned for the answers, with both downloads already asked for.
  EXPECT_EQ(HttpConnctionManager::sharedInstance().delegate(), nullptr) << "the shared slot is not used";
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return a->path() && b->path(); }, 10));
  EXPECT_NE(*a->path(), *b->path());
  EXPECT_EQ(voiceNotesRead(*a->path()), noteA);
  EXPECT_EQ(voiceNotesRead(*b->path()), noteB);
  // Paths compare element by element, so this holds only while folder has no trailing slash.
  EXPECT_EQ(std::filesystem::path(*a->path()).parent_path(), folder);
}

TEST_F(VoiceNotesTest, ReloadingATableOfNotesThreeTimesDownloadsEachNoteOnce) {
  auto table = std::make_shared<kit::TableView>(kit::Rect(0, 0, 320, 400));
  auto rows = std::make_shared<VoiceNotesTable>();
  rows->urls = {serve("OggS note one"), serve("OggS note two")};
  table->setDataSource(rows);
  window->addSubview(table);
  kit::UIDriver driver(window);
  for (int reload = 0; reload < 3; ++reload) {
    table->reloadData();
    driver.settle();
    // The last two entries are the rows made by the latest reload: with four buttons made, entries
    // 3 and 2. The test asks for at least two, not an exact number, since the table decides how
    // often it asks for a cell.
    const std::size_t made = rows->buttons.size();
    ASSERT_GE(made, 2u);
    ASSERT_TRUE(
        driver.runUntil([&] { return rows->buttons[made - 1]->path() && rows->buttons[made - 2]->path(); }, 10));
  }
  EXPECT_EQ(downloadsServed(), 2u);
  EXPECT_EQ(voiceNotesFileCount(folder), 2u);
  for (const auto& url : rows->urls) EXPECT_EQ(VoiceNoteDownloads::shared().downloadsStarted(url), 1);
  // A note deleted since is fetched again.
  std::filesystem::remove(*rows->buttons.back()->path());
  // One of the two files is gone, so the remembered download must not be trusted without its file.
  // The other note is still served from disk, which makes 2 + 1 = 3 requests.
  table->reloadData();
  driver.settle();
  ASSERT_TRUE(driver.runUntil([&] { return rows->buttons.back()->path().has_value(); }, 10));
  EXPECT_EQ(downloadsServed(), 3u);
}

// Only http and https are fetched, and a body larger than the voice reader takes is
// not stored.
TEST_F(VoiceNotesTest, RefusedAddressesAndOversizedNotesAreNotStored) {
  // 300 * 1024 is 307200 bytes, meant to lie above the largest body that is stored.
  const std::string big(300 * 1024, 'x');
  const struct {
    const char* what;
    std::string url;
  } cases[] = {{"a file address", "file:///etc/hostname"},
               {"another scheme", "ftp://127.0.0.1/note.spx"},
               {"a body over the cap", serve(big)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool answered = false;
    // Starts with a value, so the nullopt expected below can only have come from the callback.
    std::optional<std::string> path = "unset";
    // The callback writes to locals of this loop turn, so the turn waits for the answer before it
    // ends.
    VoiceNoteDownloads::shared().fetch(c.url, [&](const std::optional<std::string>& p) {
      answered = true;
      path = p;
    });
    ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return answered; }, 10));
    EXPECT_EQ(path, std::nullopt);
  }
  EXPECT_EQ(voiceNotesFileCount(folder), 0u);
  EXPECT_EQ(downloadsServed(), 1u) << "only the http address was asked for";
}

// The request manager's own voice downloads keep the same rules on the delegate road.
struct VoiceNotesListener : HttpConnctionManagerDelegate {
  // Failures are only counted, while successes keep their path so that the stored file can be read
  // back.
  int failed = 0;
  std::vector<std::string> stored;
  void downloadAudioFileSucceed(const std::string& path, const kit::Json&) override { stored.push_back(path); }
  void downloadAudioFileFailed() override { ++failed; }
};

TEST_F(VoiceNotesTest, TheDelegateRoadRefusesOtherSchemesAndOversizedBodiesToo) {
  HttpConnctionManager& manager = HttpConnctionManager::sharedInstance();
  auto listener = std::make_shared<VoiceNotesListener>();
  manager.setDelegate(listener);
  for (const std::string& url :
       {std::string("file:///etc/hostname"), serve(std::string(300 * 1024, 'x')), serve("OggS")}) {
    kit::net::HttpRequest request;
    request.url = url;
    manager.downloadAudioFiel(request);
  }
  // The delegate is taken off before the run loop is turned, yet the listener must still get all
  // three answers: a download answers the delegate that was set when it began.
  manager.setDelegate(nullptr);
  ASSERT_TRUE(kit::RunLoop::main().runUntil([&] { return listener->failed + listener->stored.size() == 3; }, 10));
  EXPECT_EQ(listener->failed, 2);
  ASSERT_EQ(listener->stored.size(), 1u);
  EXPECT_EQ(voiceNotesRead(listener->stored.front()), "OggS");
  // The oversized note was asked for and then refused, and the small one was stored, which makes
  // two. The file address never became a request.
  EXPECT_EQ(downloadsServed(), 2u);
}

}  // namespace
}  // namespace hl
