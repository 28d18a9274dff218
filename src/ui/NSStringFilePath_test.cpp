/*
 * Checks that a name lands in the matching sandbox folder after one slash, and that the device
 * text is absent.
 */
#include "ui/NSStringFilePath.h"

#include <gtest/gtest.h>

#include "kit/foundation/Paths.h"

namespace hl {
namespace {

TEST(NSStringFilePathTest, AppendsToTheSandboxFolders) {
  EXPECT_EQ(FilePath::filePathOfDocuments("ZUV_RQ_db.db"), kit::paths::documents() + "/ZUV_RQ_db.db");
  // The trailing slash of the name is dropped.
  EXPECT_EQ(FilePath::filePathOfCaches("img/"), kit::paths::caches() + "/img");
  EXPECT_EQ(FilePath::filePathOfLibrary("a.plist"), kit::paths::library() + "/a.plist");
  EXPECT_EQ(FilePath::filePathOfTmp("v.amr"), kit::paths::tmp() + "/v.amr");
  EXPECT_EQ(FilePath::deviceString("x"), std::nullopt);
}

}  // namespace
}  // namespace hl
