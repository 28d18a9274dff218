#include "standin/ImJournal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace standin
