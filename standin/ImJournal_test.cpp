#include "standin/ImJournal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "kit/foundation/Log.h"

namespace standin {
namespace {

class ImJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = std::filesystem::temp_directory_path() /
               ("hl-im-journal-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_folder);
  }
  void TearDown() override {
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
  }
  std::string path() const { return (m_folder / "journal").string(); }

  // "topic|payload>receiver,receiver" of each waiting text, oldest first.
  static std::vector<std::string> shown(const std::vector<ImJournal::Waiting>& waiting) {
    std::vector<std::string> out;
    for (const auto& text : waiting) {
      std::string line = text.topic + "|" + text.payload + ">";
      for (std::size_t i = 0; i < text.receivers.size(); ++i) line += (i ? "," : "") + text.receivers[i];
      out.push_back(line);
    }
    return out;
  }

  static std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  void writeFile(const std::string& bytes) const {
    std::ofstream(path(), std::ios::binary | std::ios::trunc) << bytes;
  }
  // The files set aside beside the journal.
  std::vector<std::filesystem::path> setAside() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
      if (entry.path().filename().string().rfind("journal.damaged-", 0) == 0) found.push_back(entry.path());
    return found;
  }

  std::filesystem::path m_folder;
};

// What waits outlives the journal's owner: texts alike each wait on their own, a
// receiver's acknowledgement takes the oldest of its kind, and a group text waits
// for the members that have not taken it, also one a receiver acknowledged before
// its sender's side wrote it.
TEST_F(ImJournalTest, WhatWaitsIsReadAgainTextByTextAndReceiverByReceiver) {
  {
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    ASSERT_TRUE(journal.taken("u/m/b/a", "好", {"b"}));
    ASSERT_TRUE(journal.taken("u/m/b/a", "好", {"b"}));
    ASSERT_TRUE(journal.taken("g/m/G/a", "class", {"b", "c"}));
    ASSERT_TRUE(journal.taken("u/m/c/a", "end", {"c"}));
    journal.delivered("b", "u/m/b/a", "好");
    journal.delivered("c", "g/m/G/a", "class");
    journal.delivered("c", "u/m/c/a", "not sent");  // nothing of it waits
    journal.delivered("d", "u/m/b/a", "好");        // nor for d
    journal.delivered("b", "u/m/b/a", "early");
    ASSERT_TRUE(journal.taken("u/m/b/a", "early", {"b"}));
    journal.delivered("c", "g/m/G/a", "both");
    ASSERT_TRUE(journal.taken("g/m/G/a", "both", {"b", "c"}));
  }
  ImJournal again;
  ASSERT_TRUE(again.open(path()));
  EXPECT_EQ(shown(again.waiting()),
            (std::vector<std::string>{"u/m/b/a|好>b", "g/m/G/a|class>b", "u/m/c/a|end>c", "g/m/G/a|both>b"}));
  again.delivered("b", "g/m/G/a", "both");
  again.delivered("b", "u/m/b/a", "好");
  again.delivered("b", "g/m/G/a", "class");
  again.delivered("c", "u/m/c/a", "end");
  EXPECT_TRUE(again.waiting().empty());
  ImJournal third;
  ASSERT_TRUE(third.open(path()));
  EXPECT_TRUE(third.waiting().empty());
}

// A file cut within its last record (its writer killed as it wrote) is read up to
// the record before, and later texts follow that one; bytes that are no journal
// start a fresh one.
TEST_F(ImJournalTest, AFileCutShortIsReadToItsLastWholeRecord) {
  {
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    ASSERT_TRUE(journal.taken("u/m/b/a", "one", {"b"}));
    ASSERT_TRUE(journal.taken("u/m/b/a", "two", {"b"}));
  }
  std::filesystem::resize_file(path(), std::filesystem::file_size(path()) - 3);
  {
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    EXPECT_EQ(shown(journal.waiting()), std::vector<std::string>{"u/m/b/a|one>b"});
    ASSERT_TRUE(journal.taken("u/m/b/a", "three", {"b"}));
  }
  {
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    EXPECT_EQ(shown(journal.waiting()), (std::vector<std::string>{"u/m/b/a|one>b", "u/m/b/a|three>b"}));
  }
  std::ofstream(path(), std::ios::trunc) << "not a journal";
  ImJournal fresh;
  ASSERT_TRUE(fresh.open(path()));
  EXPECT_TRUE(fresh.waiting().empty());
  ASSERT_TRUE(fresh.taken("u/m/b/a", "four", {"b"}));
  ImJournal reread;
  ASSERT_TRUE(reread.open(path()));
  EXPECT_EQ(shown(reread.waiting()), std::vector<std::string>{"u/m/b/a|four>b"});
}

// The file grows with what waits, not with all that ever passed: a long chat whose
// texts are taken as they come keeps it small, and a backlog waiting meanwhile is
// kept whole through every rewrite.
TEST_F(ImJournalTest, TheFileStaysNearWhatWaitsThroughALongChat) {
  ImJournal journal;
  ASSERT_TRUE(journal.open(path()));
  const std::string payload(200, 'x');
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(journal.taken("u/m/c/a", "waiting " + std::to_string(i), {"c"}));
  for (int i = 0; i < 30000; ++i) {
    ASSERT_TRUE(journal.taken("u/m/b/a", payload + std::to_string(i), {"b"}));
    journal.delivered("b", "u/m/b/a", payload + std::to_string(i));
  }
  // 30 000 texts of over 200 bytes passed (over 6 MB); the file holds a few of them.
  EXPECT_LT(std::filesystem::file_size(path()), 2u << 20);
  ImJournal again;
  ASSERT_TRUE(again.open(path()));
  const auto waiting = again.waiting();
  ASSERT_EQ(waiting.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(waiting[static_cast<std::size_t>(i)].payload, "waiting " + std::to_string(i));
}

// A hand-over to a broker that came back empty is pending from its start until it is
// done, for the journal's next owner too (a stand-in that ends meanwhile hands all
// again at its next start), through a rewrite of the file; a damaged file never
// claims one (its save is the better source then).
TEST_F(ImJournalTest, AHandOverBegunIsPendingForTheNextOwnerUntilItIsDone) {
  const std::string payload(200, 'x');
  {
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    EXPECT_FALSE(journal.handOverPending());
    EXPECT_EQ(journal.modifiedAtOpenNanos(), 0);  // made now
    ASSERT_TRUE(journal.taken("u/m/b/a", "waits", {"b"}));
    journal.handOverBegins();
    EXPECT_TRUE(journal.handOverPending());
  }
  {
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    EXPECT_TRUE(journal.handOverPending());
    EXPECT_GT(journal.modifiedAtOpenNanos(), 0);
    // Rewritten meanwhile (texts passing through), still pending.
    for (int i = 0; i < 8000; ++i) {
      ASSERT_TRUE(journal.taken("u/m/c/a", payload + std::to_string(i), {"c"}));
      journal.delivered("c", "u/m/c/a", payload + std::to_string(i));
    }
    EXPECT_LT(std::filesystem::file_size(path()), 1u << 20);
  }
  {
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    EXPECT_TRUE(journal.handOverPending());
    EXPECT_EQ(shown(journal.waiting()), std::vector<std::string>{"u/m/b/a|waits>b"});
    journal.handOverDone();
    EXPECT_FALSE(journal.handOverPending());
    journal.handOverBegins();
  }
  // Damaged after its last hand-over began: the record of it is not trusted.
  {
    std::ofstream(path(), std::ios::binary | std::ios::app) << "damage";
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    EXPECT_TRUE(journal.damagedAtThisOpen());
    EXPECT_FALSE(journal.handOverPending());
  }
  {
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    EXPECT_FALSE(journal.handOverPending());
    EXPECT_EQ(shown(journal.waiting()), std::vector<std::string>{"u/m/b/a|waits>b"});
  }
}

// The broker's acknowledgement of a sender's publish is kept with its text, so that the
// same publish sent again after the stand-in's restart is known: by sender, the latest
// kPublishedKept, also for a text every receiver had taken before it was written, and
// through a rewrite of the file.
TEST_F(ImJournalTest, ThePublishesTheBrokerTookAreKnownToTheNextOwner) {
  const std::string payload(200, 'x');
  {
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    ASSERT_TRUE(journal.taken("u/m/b/a", "one", {"b"}, "a", "key 1"));
    journal.delivered("b", "u/m/b/c", "early");
    ASSERT_TRUE(journal.taken("u/m/b/c", "early", {"b"}, "c", "key 1"));
    EXPECT_TRUE(journal.wasPublished("a", "key 1"));
    EXPECT_TRUE(journal.waiting().size() == 1);
  }
  {
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    EXPECT_TRUE(journal.wasPublished("a", "key 1"));
    EXPECT_TRUE(journal.wasPublished("c", "key 1"));
    EXPECT_FALSE(journal.wasPublished("a", "key 2"));
    EXPECT_FALSE(journal.wasPublished("b", "key 1"));
    for (std::size_t i = 2; i <= ImJournal::kPublishedKept + 1; ++i) {
      const std::string text = payload + std::to_string(i);
      ASSERT_TRUE(journal.taken("u/m/b/a", text, {"b"}, "a", "key " + std::to_string(i)));
      journal.delivered("b", "u/m/b/a", text);
    }
    for (int i = 0; i < 8000; ++i) {
      ASSERT_TRUE(journal.taken("u/m/d/e", payload + std::to_string(i), {"d"}));
      journal.delivered("d", "u/m/d/e", payload + std::to_string(i));
    }
    EXPECT_LT(std::filesystem::file_size(path()), 1u << 20);  // rewritten meanwhile
  }
  ImJournal journal;
  ASSERT_TRUE(journal.open(path()));
  EXPECT_FALSE(journal.damagedAtSomeOpen());
  EXPECT_FALSE(journal.wasPublished("a", "key 1"));  // the oldest, forgotten
  EXPECT_TRUE(journal.wasPublished("a", "key 2"));
  EXPECT_TRUE(journal.wasPublished("a", "key " + std::to_string(ImJournal::kPublishedKept + 1)));
  EXPECT_TRUE(journal.wasPublished("c", "key 1"));
  EXPECT_EQ(shown(journal.waiting()), std::vector<std::string>{"u/m/b/a|one>b"});
}

// A damaged journal keeps every text its sound records hold: each damage costs the
// records it touched, never those after it. The damaged file is set aside as it was
// (never emptied), the log says what was skipped, and the fresh journal reads whole.
TEST_F(ImJournalTest, EachDamageCostsOnlyTheRecordsItTouches) {
  // Five texts for b, then one taken: the file and where each record begins.
  std::string sound;
  std::vector<std::size_t> starts;
  {
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    for (int i = 1; i <= 5; ++i) {
      starts.push_back(std::filesystem::file_size(path()));
      ASSERT_TRUE(journal.taken("u/m/b/a", "text " + std::to_string(i), {"b"}));
    }
    starts.push_back(std::filesystem::file_size(path()));
    journal.delivered("b", "u/m/b/a", "text 5");
  }
  sound = contentsOf(path());
  auto record = [&](int n) { return sound.substr(starts[n - 1], starts[n] - starts[n - 1]); };
  auto texts = [](std::initializer_list<int> numbers) {
    std::vector<std::string> out;
    for (int n : numbers) out.push_back("u/m/b/a|text " + std::to_string(n) + ">b");
    return out;
  };
  struct Case {
    const char* name;
    std::function<std::string()> damaged;
    std::vector<std::string> kept;
    const char* logged;  // a part of the log line
  };
  const Case cases[] = {
      {"garbage at its head", [&] { return std::string("sixteen garbage!") + sound; }, texts({1, 2, 3, 4}),
       "its head is no journal's"},
      {"a flipped byte in record 3", [&] {
         std::string bytes = sound;
         bytes[starts[2] + record(3).size() - 3] ^= 0x20;
         return bytes;
       }, texts({1, 2, 4}), "places were no sound record"},
      {"record 3 cut short within the file", [&] {
         return sound.substr(0, starts[2] + 20) + sound.substr(starts[3]);
       }, texts({1, 2, 4}), "places were no sound record"},
      {"a huge length in record 3", [&] {
         std::string bytes = sound;
         std::memcpy(&bytes[starts[2] + 4], "\xf0\xff\xff\xff", 4);
         return bytes;
       }, texts({1, 2, 4}), "places were no sound record"},
      {"record 2 written twice", [&] { return sound.substr(0, starts[2]) + record(2) + sound.substr(starts[2]); },
       texts({1, 2, 3, 4}), "1 records made no sense"},
      {"the file cut in half", [&] { return sound.substr(0, starts[2] + 7); }, texts({1, 2}),
       "places were no sound record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& aside : setAside()) std::filesystem::remove(aside);
    const std::string damaged = c.damaged();
    writeFile(damaged);
    std::mutex mutex;
    std::string log;
    kit::log::setSink([&](const std::string& line) {
      std::lock_guard lock(mutex);
      log += line + "\n";
    });
    {
      ImJournal journal;
      ASSERT_TRUE(journal.open(path()));
      EXPECT_TRUE(journal.damagedAtThisOpen());
      EXPECT_EQ(shown(journal.waiting()), c.kept);
      // Texts taken now follow those read, after the damaged file.
      ASSERT_TRUE(journal.taken("u/m/b/a", "after", {"b"}));
      EXPECT_EQ(journal.waitingSaveMayLack().size(), 1u);
    }
    kit::log::setSink(nullptr);
    const auto aside = setAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(contentsOf(aside.front()), damaged);
    EXPECT_NE(log.find("is damaged"), std::string::npos) << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_NE(log.find("set aside as " + aside.front().string()), std::string::npos) << log;
    EXPECT_EQ(log.find("text 1"), std::string::npos) << "no text in the log";
    ImJournal again;
    ASSERT_TRUE(again.open(path()));
    EXPECT_FALSE(again.damagedAtThisOpen());
    EXPECT_TRUE(again.damagedAtSomeOpen());  // the mark holds
    auto expected = c.kept;
    expected.push_back("u/m/b/a|after>b");
    EXPECT_EQ(shown(again.waiting()), expected);
  }
}

// A journal found damaged may lack texts for good: the fresh journal carries a mark
// that every later open reads, through rewrites of the file, with the first text the
// broker's save may lack as the last start said it; the texts from there on are what
// waitingSaveMayLack() gives, and a receiver's taking of one of them is told apart
// from the taking of an older one.
TEST_F(ImJournalTest, AJournalOnceFoundDamagedStaysMarkedThroughReopensAndRewrites) {
  const std::string payload(200, 'x');
  {
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    ASSERT_TRUE(journal.taken("u/m/b/a", "one", {"b"}));
    ASSERT_TRUE(journal.taken("u/m/b/a", "two", {"b"}));
    journal.saveMayLackFrom(1);  // a sound journal keeps no mark
    EXPECT_FALSE(journal.damagedAtSomeOpen());
  }
  EXPECT_FALSE(ImJournal::read(contentsOf(path())).damagedAtAnEarlierOpen);
  std::ofstream(path(), std::ios::binary | std::ios::app) << "damage";
  {
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    EXPECT_TRUE(journal.damagedAtThisOpen());
    EXPECT_TRUE(journal.damagedAtSomeOpen());
    EXPECT_EQ(journal.firstOfRun(), 3u);
  }
  {
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    EXPECT_FALSE(journal.damagedAtThisOpen());
    EXPECT_TRUE(journal.damagedAtSomeOpen());
    EXPECT_EQ(journal.saveMayLackFromAtLastStart(), 3u);
    journal.saveMayLackFrom(journal.firstOfRun());
    ASSERT_TRUE(journal.taken("u/m/b/a", "three", {"b"}));
    EXPECT_EQ(shown(journal.waitingSaveMayLack()), std::vector<std::string>{"u/m/b/a|three>b"});
    EXPECT_FALSE(journal.delivered("b", "u/m/b/a", "one"));  // one the save held
    // Rewritten meanwhile (texts passing through): the mark and its sequence stay.
    for (int i = 0; i < 8000; ++i) {
      ASSERT_TRUE(journal.taken("u/m/c/a", payload + std::to_string(i), {"c"}));
      EXPECT_TRUE(journal.delivered("c", "u/m/c/a", payload + std::to_string(i)));
    }
    EXPECT_LT(std::filesystem::file_size(path()), 1u << 20);
  }
  const auto contents = ImJournal::read(contentsOf(path()));
  EXPECT_FALSE(contents.damaged());
  EXPECT_TRUE(contents.damagedAtAnEarlierOpen);
  EXPECT_EQ(contents.saveMayLackFrom, 3u);
  {
    // The broker's save is older than the last run's texts: from where that run began.
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    EXPECT_TRUE(journal.damagedAtSomeOpen());
    EXPECT_GT(journal.firstOfRun(), 8000u);
    EXPECT_EQ(shown(journal.waitingSaveMayLack()), std::vector<std::string>{});
    journal.saveMayLackFrom(journal.saveMayLackFromAtLastStart());
    EXPECT_EQ(shown(journal.waitingSaveMayLack()), std::vector<std::string>{"u/m/b/a|three>b"});
    EXPECT_EQ(shown(journal.waiting()), (std::vector<std::string>{"u/m/b/a|two>b", "u/m/b/a|three>b"}));
  }
  ImJournal again;
  ASSERT_TRUE(again.open(path()));
  EXPECT_TRUE(again.damagedAtSomeOpen());
  EXPECT_EQ(again.saveMayLackFromAtLastStart(), 3u);
}

// The bytes are read in chunks as they come from the disk: any chunk size reads the
// same texts and the same damage, a record larger than a chunk included.
TEST_F(ImJournalTest, AnyChunkSizeReadsTheSame) {
  {
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    ASSERT_TRUE(journal.taken("u/m/b/a", std::string(200000, 'x'), {"b"}));
    ASSERT_TRUE(journal.taken("g/m/G/a", "class", {"b", "c"}));
    journal.delivered("c", "g/m/G/a", "class");
  }
  std::string bytes = contentsOf(path());
  bytes[bytes.size() / 2] ^= 1;  // within the large text
  const auto whole = ImJournal::read(bytes, bytes.size());
  EXPECT_EQ(shown(whole.waiting), std::vector<std::string>{"g/m/G/a|class>b"});
  EXPECT_EQ(whole.skippedPlaces, 1u);
  for (std::size_t chunk : {1u, 3u, 4096u, 65536u}) {
    SCOPED_TRACE(chunk);
    const auto read = ImJournal::read(bytes, chunk);
    EXPECT_EQ(shown(read.waiting), shown(whole.waiting));
    EXPECT_EQ(read.skippedBytes, whole.skippedBytes);
    EXPECT_EQ(read.skippedPlaces, whole.skippedPlaces);
  }
}

// A journal of the earlier form (records without frames) is read and written afresh
// in the framed form; it is no damage.
TEST_F(ImJournalTest, AJournalOfTheEarlierFormIsReadAndRewritten) {
  auto number = [](std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
  };
  auto field = [&](const std::string& text) { return number(text.size(), 4) + text; };
  auto taken = [&](std::uint64_t sequence, const std::string& payload) {
    return "T" + number(sequence, 8) + field("u/m/b/a") + field(payload) + number(1, 4) + field("b");
  };
  writeFile("HLIMJ1\n" + taken(1, "old one") + taken(2, "old two") + "D" + number(1, 8) + field("b"));
  {
    ImJournal journal;
    ASSERT_TRUE(journal.open(path()));
    EXPECT_FALSE(journal.damagedAtSomeOpen());
    EXPECT_EQ(shown(journal.waiting()), std::vector<std::string>{"u/m/b/a|old two>b"});
    ASSERT_TRUE(journal.taken("u/m/b/a", "new", {"b"}));
  }
  EXPECT_TRUE(setAside().empty());
  EXPECT_EQ(contentsOf(path()).substr(0, 7), "HLIMJ2\n");
  ImJournal again;
  ASSERT_TRUE(again.open(path()));
  EXPECT_EQ(shown(again.waiting()), (std::vector<std::string>{"u/m/b/a|old two>b", "u/m/b/a|new>b"}));
}

}  // namespace
}  // namespace standin
