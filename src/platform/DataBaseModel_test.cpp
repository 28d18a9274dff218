/*
 * Checks how answers become text fields and nested records, with two small record types. PostDTO
 * reads its photos through recordsFor, which has each PhotoDTO fill itself, so one call to
 * encodeFromDictionary fills both levels. The tests go from the two reader functions to whole
 * records, and then to input that must leave a record as it was.
 */
#include "platform/DataBaseModel.h"

#include <gtest/gtest.h>

#include "platform/TableViewHeadModel.h"

namespace hl {
namespace {

// A record as the features write them: texts and a list of nested records.
struct PhotoDTO : DataBaseModel {
  std::string url;

 protected:
  void decodeFields(const kit::Json& d) override { url = textFor(d, "url"); }
};

struct PostDTO : DataBaseModel {
  std::string postId, title, praiseCount;
  std::vector<PhotoDTO> photos;

 protected:
  void decodeFields(const kit::Json& d) override {
    postId = textFor(d, "id");
    title = textFor(d, "title");
    praiseCount = textFor(d, "praise");
    photos = recordsFor<PhotoDTO>(d, "photos");
  }
};

TEST(DataBaseModelTest, DictStringForKey) {
  const kit::Json d = {{"text", "x"}, {"empty", ""},     {"twelve", 12},       {"negative", -3}, {"float", 1.5},
                       {"yes", true}, {"array", {1, 2}}, {"dict", {{"a", 1}}}, {"null", nullptr}};
  struct Case {
    const char* key;
    std::optional<std::string> expected;
  };
  // An empty text is a value and comes back as "", distinct from the nullopt of a missing key;
  // textFor is where the two become the same.
  const Case cases[] = {
      {"text", "x"}, {"empty", ""},           {"twelve", "12"},       {"negative", "-3"},     {"float", "1.5"},
      {"yes", "1"},  {"array", std::nullopt}, {"dict", std::nullopt}, {"null", std::nullopt}, {"missing", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DictStringForKey(d, c.key), c.expected) << c.key;
  EXPECT_EQ(DictStringForKey(kit::Json(), "text"), std::nullopt);
  EXPECT_EQ(DictStringForKey(kit::Json::array({1}), "0"), std::nullopt);
}

TEST(DataBaseModelTest, DictArrayForKey) {
  const kit::Json d = {{"list", {1, 2}}, {"empty", kit::Json::array()}, {"text", "[1]"}, {"dict", {{"a", 1}}}};
  ASSERT_NE(DictArrayForKey(d, "list"), nullptr);
  EXPECT_EQ(*DictArrayForKey(d, "list"), kit::Json({1, 2}));
  // An empty array still gives a pointer, so a caller can tell an empty list from an absent one.
  ASSERT_NE(DictArrayForKey(d, "empty"), nullptr);
  EXPECT_EQ(DictArrayForKey(d, "text"), nullptr);
  EXPECT_EQ(DictArrayForKey(d, "dict"), nullptr);
  EXPECT_EQ(DictArrayForKey(d, "missing"), nullptr);
  EXPECT_EQ(DictArrayForKey(kit::Json(), "list"), nullptr);
}

TEST(DataBaseModelTest, FillsTextsAndNestedLists) {
  PostDTO post;
  post.encodeFromDictionary(
      {{"id", 7}, {"title", nullptr}, {"photos", {{{"url", "a.jpg"}}, {{"url", 3}}, "not a record", {{"x", 1}}}}});
  EXPECT_EQ(post.postId, "7");
  EXPECT_EQ(post.title, "");        // null
  EXPECT_EQ(post.praiseCount, "");  // missing
  // Each element keeps its place, even the plain text and the dictionary without a url, so
  // positions in the record list match those in the answer.
  ASSERT_EQ(post.photos.size(), 4u);
  EXPECT_EQ(post.photos[0].url, "a.jpg");
  EXPECT_EQ(post.photos[1].url, "3");
  EXPECT_EQ(post.photos[2].url, "");  // an element that is no dictionary leaves its record empty
  EXPECT_EQ(post.photos[3].url, "");

  PostDTO noList;
  noList.encodeFromDictionary({{"photos", "a.jpg"}});
  EXPECT_TRUE(noList.photos.empty());
}

TEST(DataBaseModelTest, NilLeavesTheRecordUnchanged) {
  PostDTO post;
  post.postId = "kept";
  post.photos.resize(2);
  for (const kit::Json& nil : {kit::Json(), kit::Json::array({{{"id", "1"}}}), kit::Json("id")}) {
    // The array does hold a dictionary with an id, but only the outermost value counts, so nothing
    // is read from it.
    post.encodeFromDictionary(nil);
    EXPECT_EQ(post.postId, "kept") << nil.dump();
    EXPECT_EQ(post.photos.size(), 2u);
  }
  // An empty dictionary is a dictionary: every text becomes "".
  post.encodeFromDictionary(kit::Json::object());
  EXPECT_EQ(post.postId, "");
  // The two photos from the resize are gone as well: recordsFor returns a new list that replaces
  // the old one.
  EXPECT_TRUE(post.photos.empty());
}

TEST(DataBaseModelTest, HeadModelHasNoMappingOfItsOwn) {
  TableViewHeadModel head;
  head.tittleName = "name";
  head.encodeFromDictionary({{"tittleName", "other"}});
  // The base decodeFields reads nothing, so a key that matches a member's name has no effect by
  // itself.
  EXPECT_EQ(head.tittleName, "name");
}

}  // namespace
}  // namespace hl
