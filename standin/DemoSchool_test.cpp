#include "standin/DemoSchool.h"

#include <gtest/gtest.h>

#include "kit/foundation/Text.h"
#include "kit/image/ImageCodec.h"
#include "standin/Directory.h"
#include "standin/StopTestServers.h"

namespace standin {
namespace {

TEST(DemoSchoolTest, BuildsTheSchoolOnceOverTheDirectorysRows) {
  StandinStore store;
  EXPECT_TRUE(demo::prepare(store));
  EXPECT_FALSE(demo::prepare(store));  // a second start adds nothing

  auto classes = store.query("SELECT id, name, schoolId FROM standin_classrooms ORDER BY id");
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes[0]["name"], "一年级一班");
  EXPECT_EQ(classes[1]["name"], "一年级二班");

  // Both parents' children are members, each in the class of their own.
  auto members = store.query(
      "SELECT classroomId, childName FROM standin_class_members WHERE childName != '' ORDER BY classroomId, childName");
  std::vector<std::string> seen;
  for (auto& m : members) seen.push_back(directory::text(m, "classroomId") + ":" + m.value("childName", ""));
  EXPECT_EQ(seen, (std::vector<std::string>{"1:孙小明", "1:李明", "2:孙小红", "2:李明"}));

  EXPECT_EQ(store.query("SELECT id FROM standin_demo_messages").size(), 4u);
  for (auto& row : store.query("SELECT data FROM standin_demo_pictures")) {
    auto bytes = kit::text::base64Decode(row.value("data", ""));
    ASSERT_TRUE(bytes);
    auto info = kit::image::probe(*bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, kit::image::Format::PNG);
  }
  // Every account printed exists, and only once.
  for (const auto& a : demo::accounts()) {
    EXPECT_TRUE(directory::userByAccount(store, a.account)) << a.account;
    EXPECT_NE(demo::accountsText().find(a.account), std::string::npos);
  }
  EXPECT_EQ(store.query("SELECT id FROM standin_users").size(), demo::accounts().size());
}

}  // namespace
}  // namespace standin
