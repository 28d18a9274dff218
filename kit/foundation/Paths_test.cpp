// The sandbox's helpers make nothing that others may read: every folder they make,
// parents included, is 0700 and every file 0600, whatever the process's umask.
#include "kit/foundation/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace kit {
namespace {

// A permissive umask for the test's length, so that only the helpers' own modes count.
class PathsModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_umask = ::umask(022);
    m_root = paths::join(paths::tmp(),
                         std::string("modes-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_root);
  }
  void TearDown() override {
    std::filesystem::remove_all(m_root);
    ::umask(m_umask);
  }
  static unsigned pathsModeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 07777;
    return info.st_mode & 07777;
  }

  mode_t m_umask = 022;
  std::string m_root;
};

TEST_F(PathsModesTest, EveryFolderMadeOnTheWayIsPrivateAndFoldersThatExistKeepTheirMode) {
  ASSERT_TRUE(std::filesystem::create_directory(m_root));
  ::chmod(m_root.c_str(), 0750);
  const std::string deep = paths::join(m_root, "Library/Caches/images/ab");
  ASSERT_TRUE(paths::makePrivateDirectory(deep));
  for (const char* folder : {"Library", "Library/Caches", "Library/Caches/images", "Library/Caches/images/ab"}) {
    EXPECT_EQ(pathsModeOf(paths::join(m_root, folder)), 0700u) << folder;
  }
  EXPECT_EQ(pathsModeOf(m_root), 0750u);  // not made here: left alone
  // Again, with a trailing slash: nothing changes, and it still succeeds.
  EXPECT_TRUE(paths::makePrivateDirectory(deep + "/"));
  // A file in the way is an error, not a folder.
  std::ofstream(paths::join(m_root, "plain")) << "x";
  EXPECT_FALSE(paths::makePrivateDirectory(paths::join(m_root, "plain/below")));
  EXPECT_FALSE(paths::makePrivateDirectory(paths::join(m_root, "plain")));
}

TEST_F(PathsModesTest, FilesOpenedOrWrittenThroughTheHelpersArePrivate) {
  ASSERT_TRUE(paths::makePrivateDirectory(m_root));
  const std::string written = paths::join(m_root, "written.bin");
  ASSERT_TRUE(paths::writePrivateFile(written, "first"));
  ASSERT_TRUE(paths::writePrivateFile(written, "second"));  // replaces
  EXPECT_EQ(pathsModeOf(written), 0600u);
  std::ifstream in(written, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "second");

  struct Case {
    const char* mode;
    const char* name;
  };
  for (const Case& c : {Case{"wb", "w.bin"}, Case{"ab", "a.bin"}, Case{"wb+", "wplus.bin"}, Case{"wbx", "x.bin"}}) {
    SCOPED_TRACE(c.mode);
    const std::string path = paths::join(m_root, c.name);
    std::FILE* file = paths::openPrivateFile(path, c.mode);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fputs("abc", file), 1);
    std::fclose(file);
    EXPECT_EQ(pathsModeOf(path), 0600u);
  }
  // Append keeps what was there; "x" refuses a file that exists; read modes are not
  // the helper's.
  std::FILE* again = paths::openPrivateFile(paths::join(m_root, "a.bin"), "ab");
  ASSERT_NE(again, nullptr);
  std::fputs("def", again);
  std::fclose(again);
  EXPECT_EQ(std::filesystem::file_size(paths::join(m_root, "a.bin")), 6u);
  errno = 0;
  EXPECT_EQ(paths::openPrivateFile(paths::join(m_root, "x.bin"), "wbx"), nullptr);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(paths::openPrivateFile(paths::join(m_root, "w.bin"), "rb"), nullptr);
  EXPECT_EQ(paths::openPrivateFile(paths::join(m_root, "no-folder/f.bin"), "wb"), nullptr);
}

}  // namespace
}  // namespace kit
