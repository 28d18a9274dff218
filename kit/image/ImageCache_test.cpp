/*
 * Checks the cache's memory eviction, file naming, expiry and clearing against real files under
 * paths::caches(). Small one-colour bitmaps of known byte size make the budget arithmetic exact,
 * and file times are set back by hand so that expiry needs no waiting.
 */
#include "kit/image/ImageCache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "kit/image/Images.h"

namespace kit::image {
namespace {

ImagePtr imageOfBytes(int w, int h) { return makeImage(Bitmap::filled(w, h, {1, 2, 3, 255})); }

// Each test gets its own cache object and so starts with empty memory. Disk paths do not depend on
// the object, so files can outlast the test that wrote them.
class ImageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { cache.setMemoryLimit(ImageCache::kDefaultMemoryLimit); }
  ImageCache cache;
};

TEST_F(ImageCacheTest, MemoryKeepsTheMostRecentlyUsedWithinItsBudget) {
  cache.setMemoryLimit(3 * 100 * 4);  // three 10 × 10 images
  for (const char* url : {"a", "b", "c"}) cache.storeInMemory("ns", url, imageOfBytes(10, 10));
  // The lookup itself moves "a" ahead of "b" and "c", which leaves "b" as the next to go.
  EXPECT_TRUE(cache.memoryImage("ns", "a"));  // now the most recent
  cache.storeInMemory("ns", "d", imageOfBytes(10, 10));
  EXPECT_FALSE(cache.memoryImage("ns", "b"));  // the least recent went
  EXPECT_TRUE(cache.memoryImage("ns", "a"));
  EXPECT_TRUE(cache.memoryImage("ns", "d"));
  EXPECT_EQ(cache.memoryCount(), 3u);
  EXPECT_EQ(cache.memoryCost(), 1200u);
  // Namespaces do not share entries.
  EXPECT_FALSE(cache.memoryImage("other", "a"));
  // One image over the whole budget is still kept (alone).
  cache.storeInMemory("ns", "huge", imageOfBytes(100, 100));
  // It costs 40000 bytes against a budget of 1200, so the others are evicted and the loop stops at
  // the last entry.
  EXPECT_TRUE(cache.memoryImage("ns", "huge"));
  EXPECT_EQ(cache.memoryCount(), 1u);
}

TEST_F(ImageCacheTest, DiskFilesAreNamedByTheUrlsHashInsideTheNamespace) {
  // The slashes, dots and query would show up in the path if the URL were used for anything but
  // its hash.
  std::string url = "http://example.test/a/../../b.jpg?x=1";
  ASSERT_TRUE(cache.storeOnDisk("LumoImage", url, "bytes"));
  std::string path = cache.diskPath("LumoImage", url);
  EXPECT_EQ(path, paths::join(paths::join(paths::join(paths::caches(), "images"), "LumoImage"), text::md5Hex(url)));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(cache.diskData("LumoImage", url, 60), "bytes");
  EXPECT_FALSE(cache.diskData("Other", url, 60));
}

TEST_F(ImageCacheTest, NamespacesThatAreNoPlainNameAreHashed) {
  EXPECT_EQ(namespaceFolder("LumoImage"), "LumoImage");
  // Covers separators, the two dot names, the empty name and non-ASCII bytes.
  for (const char* odd : {"../up", "a/b", "..", ".", "", "名字"}) {
    std::string folder = namespaceFolder(odd);
    EXPECT_EQ(folder.rfind("ns-", 0), 0u) << odd;
    EXPECT_EQ(folder.find('/'), std::string::npos);
  }
  ASSERT_TRUE(cache.storeOnDisk("../../escape", "u", "x"));
  std::string root = paths::join(paths::caches(), "images");
  EXPECT_EQ(cache.diskPath("../../escape", "u").rfind(root + "/ns-", 0), 0u);
}

TEST_F(ImageCacheTest, OldDiskEntriesCountAsAbsentAndGo) {
  ASSERT_TRUE(cache.storeOnDisk("ns", "old", "bytes"));
  std::string path = cache.diskPath("ns", "old");
  struct utimbuf times {};
  // Eight days old: within the nine-day limit, beyond the 604800 seconds (seven days) asked for
  // next. The longer limit has to be tried first, because a read that finds the entry expired
  // deletes the file.
  times.actime = times.modtime = ::time(nullptr) - 8 * 86400;
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
  EXPECT_TRUE(cache.diskData("ns", "old", 9 * 86400));  // still young enough for a longer age
  EXPECT_FALSE(cache.diskData("ns", "old", 604800));
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ImageCacheTest, ClearAllEmptiesMemoryAndDisk) {
  cache.storeInMemory("ns", "a", imageOfBytes(2, 2));
  ASSERT_TRUE(cache.storeOnDisk("ns", "a", "bytes"));
  ASSERT_TRUE(cache.storeOnDisk("other", "b", "bytes"));
  cache.clearAll();
  EXPECT_FALSE(cache.memoryImage("ns", "a"));
  EXPECT_FALSE(cache.diskData("ns", "a", 60));
  EXPECT_FALSE(cache.diskData("other", "b", 60));
  EXPECT_EQ(cache.memoryCost(), 0u);

  // Both entries are written again because clearAll removed them; now only one namespace is
  // cleared, and the other must survive.
  ASSERT_TRUE(cache.storeOnDisk("ns", "a", "bytes"));
  ASSERT_TRUE(cache.storeOnDisk("other", "b", "bytes"));
  cache.clearDisk("ns");
  EXPECT_FALSE(cache.diskData("ns", "a", 60));
  EXPECT_TRUE(cache.diskData("other", "b", 60));
  // Nothing is in memory for this URL, so this also covers removing an entry that exists on disk
  // alone.
  cache.removeImage("other", "b");
  EXPECT_FALSE(cache.diskData("other", "b", 60));
}

}  // namespace
}  // namespace kit::image
