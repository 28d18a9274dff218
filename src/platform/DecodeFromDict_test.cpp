/*
 * Checks the readers of answer dictionaries and the answer objects built on them, from single
 * values up to a client's callbacks. An envelope goes through the answer type's static fromDict,
 * which fills ret, msg and data; records based on DataBaseModel fill themselves, while ScoreRecord
 * brings its own fromDict. ChildrenClient stores the wrapped callbacks instead of sending
 * anything, so a test plays the answer or the failure itself.
 */
#include "platform/DecodeFromDict.h"

#include <gtest/gtest.h>

#include "platform/CommonRet.h"
#include "platform/DataBaseModel.h"
#include "platform/RequestPair.h"

namespace hl {
namespace {

TEST(DecodeFromDictTest, FromDict) {
  const kit::Json d = {{"text", "x"},   {"num", 12},          {"null", nullptr},     {"nullText", "<null>"},
                       {"float", 0.25}, {"list", {1, "a b"}}, {"dict", {{"k", "v"}}}};
  struct Case {
    const char* key;
    std::string expected;
  };
  // Arrays and dictionaries print in property-list style, indented by four spaces, with quotes
  // only where a text needs them: "a b" contains a space and is quoted, v is not.
  const Case cases[] = {
      {"text", "x"},
      {"num", "12"},
      {"null", ""},
      {"nullText", ""},
      {"missing", ""},
      {"float", "0.25"},
      {"list", "(\n    1,\n    \"a b\"\n)"},
      {"dict", "{\n    k = v;\n}"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeFromDict::fromDict(d, c.key), c.expected) << c.key;
  EXPECT_EQ(DecodeFromDict::fromDict(kit::Json(), "text"), "");
  EXPECT_EQ(DecodeFromDict::fromDict(kit::Json("text"), "text"), "");
  EXPECT_EQ(DecodeFromDict::fromDict(kit::Json::array({"text"}), "text"), "");
}

TEST(DecodeFromDictTest, ObjectFrom) {
  const kit::Json d = {{"data", {1}}, {"null", nullptr}};
  ASSERT_NE(DecodeFromDict::objectFrom(d, "data"), nullptr);
  EXPECT_EQ(*DecodeFromDict::objectFrom(d, "data"), kit::Json({1}));
  ASSERT_NE(DecodeFromDict::objectFrom(d, "null"), nullptr);
  // objectFrom tells a stored null from a missing key, a pointer to null against nullptr, where
  // fromDict gives "" for both.
  EXPECT_TRUE(DecodeFromDict::objectFrom(d, "null")->is_null());
  EXPECT_EQ(DecodeFromDict::objectFrom(d, "missing"), nullptr);
  EXPECT_EQ(DecodeFromDict::objectFrom(kit::Json(), "data"), nullptr);
  EXPECT_EQ(DecodeFromDict::objectFrom(kit::Json::array({1}), "data"), nullptr);
}

TEST(DecodeFromDictTest, DeepValuesPrintWithoutExhaustingTheStack) {
  kit::Json deep = kit::Json::array();
  // Each pass wraps the previous array in a new one, ending with 5001 arrays inside each other.
  // Moving keeps the cost of a pass the same at any depth.
  for (int i = 0; i < 5000; ++i) deep = kit::Json::array({std::move(deep)});
  // Moved in, not copied: the JSON library copies recursively, and an unoptimised
  // sanitizer build runs out of stack copying 5000 levels.
  kit::Json dictionary = kit::Json::object();
  dictionary["v"] = std::move(deep);
  std::string text = DecodeFromDict::fromDict(dictionary, "v");
  // The dots show that printing stops at some depth and marks the cut instead of descending to the
  // innermost array.
  EXPECT_NE(text.find("..."), std::string::npos);
}

TEST(CommonRetTest, FromDict) {
  CommonRet ok = CommonRet::fromDict({{"ret", 0}, {"msg", "成功"}, {"data", {1}}});
  // A numeric ret becomes text, so callers compare with "0" whether the answer held the number or
  // the text.
  EXPECT_EQ(ok.ret, "0");
  EXPECT_EQ(ok.msg, "成功");
  CommonRet text = CommonRet::fromDict({{"ret", "-1"}, {"msg", nullptr}});
  EXPECT_EQ(text.ret, "-1");
  EXPECT_EQ(text.msg, "");
  CommonRet nil = CommonRet::fromDict(kit::Json());
  EXPECT_EQ(nil.ret, "");
  EXPECT_EQ(nil.msg, "");
}

// Request pairs as a feature declares them.
struct ChildDTO : DataBaseModel {
  std::string name;

 protected:
  void decodeFields(const kit::Json& d) override { name = textFor(d, "name"); }
};

// Does not derive from DataBaseModel, which shows that ListRet also takes a type offering a static
// fromDict.
struct ScoreRecord {  // a record class with its own fromDict
  std::string score;
  static ScoreRecord fromDict(const kit::Json& d) { return {DecodeFromDict::fromDict(d, "score")}; }
};

// The type passes itself to its base, so the shared reading code can reach readExtra without a
// virtual method. The extra fields sit beside data in the envelope, not inside it; ScoresRet has
// none and declares no readExtra.
struct ChildrenRet : ListRet<ChildrenRet, ChildDTO> {
  std::string user_type, count;
  void readExtra(const kit::Json& envelope) {
    user_type = DecodeFromDict::fromDict(envelope, "user_type");
    count = DecodeFromDict::fromDict(envelope, "count");
  }
};
struct ScoresRet : ListRet<ScoresRet, ScoreRecord> {};
struct ChildRet : ItemRet<ChildRet, ChildDTO> {};

class ChildrenClient : public RequestClient<ChildrenClient> {
 public:
  // Stands in for a request: the manager's callbacks are handed back to the test.
  void request(std::function<void(const ChildrenRet&)> success, FailureBlock failed) {
    // answerTo turns a callback for a ChildrenRet into one that takes raw JSON, so the conversion
    // happens when lastSuccess is called.
    lastSuccess = answerTo<ChildrenRet>(std::move(success));
    lastFailure = failureTo(std::move(failed));
  }
  AnswerBlock lastSuccess;
  FailureBlock lastFailure;

 private:
  // The base creates the shared instance and needs this access to the private constructor.
  friend RequestClient;
  ChildrenClient() = default;
};

TEST(RequestPairTest, ListAnswers) {
  kit::Json envelope = {
      {"ret", 0}, {"msg", ""}, {"user_type", 2}, {"count", "2"}, {"data", {{{"name", "小明"}}, {{"name", 5}}}}};
  ChildrenRet r = ChildrenRet::fromDict(envelope);
  EXPECT_EQ(r.ret, "0");
  EXPECT_EQ(r.user_type, "2");
  EXPECT_EQ(r.count, "2");
  ASSERT_EQ(r.data.size(), 2u);
  EXPECT_EQ(r.data[0].name, "小明");
  EXPECT_EQ(r.data[1].name, "5");

  ScoresRet s = ScoresRet::fromDict({{"ret", "0"}, {"data", {{{"score", 98.5}}}}});
  ASSERT_EQ(s.data.size(), 1u);
  EXPECT_EQ(s.data[0].score, "98.5");

  // A nil envelope: empty ret, msg and data.
  ChildrenRet nil = ChildrenRet::fromDict(kit::Json());
  EXPECT_EQ(nil.ret, "");
  EXPECT_EQ(nil.msg, "");
  EXPECT_TRUE(nil.data.empty());
  EXPECT_EQ(nil.user_type, "");

  // data that is no list gives no records.
  for (const kit::Json& data : {kit::Json("x"), kit::Json({{"name", "a"}}), kit::Json(nullptr)}) {
    // A dictionary in place of the list is not taken as a list of one.
    EXPECT_TRUE(ChildrenRet::fromDict({{"ret", 0}, {"data", data}}).data.empty()) << data.dump();
  }
}

TEST(RequestPairTest, ItemAnswers) {
  ChildRet r = ChildRet::fromDict({{"ret", 0}, {"data", {{"name", "小红"}}}});
  ASSERT_TRUE(r.data.has_value());
  EXPECT_EQ(r.data->name, "小红");
  // One more pair of braces makes data a list holding a dictionary, and an item answer does not
  // unwrap it.
  EXPECT_FALSE(ChildRet::fromDict({{"ret", 0}, {"data", {{{"name", "a"}}}}}).data.has_value());
  ChildRet nil = ChildRet::fromDict(kit::Json());
  EXPECT_EQ(nil.ret, "");
  EXPECT_FALSE(nil.data.has_value());
}

TEST(RequestPairTest, ClientTurnsCallbacksIntoAnswerObjects) {
  ChildrenClient& client = ChildrenClient::sharedClient();
  EXPECT_EQ(&client, &ChildrenClient::sharedClient());

  std::optional<ChildrenRet> got;
  std::optional<PlatformError> failed;
  // The callbacks refer to locals of this test while the client is shared and lives on; the
  // request with nullptr below replaces them before the test ends.
  client.request([&](const ChildrenRet& r) { got = r; }, [&](const PlatformError& e) { failed = e; });
  client.lastSuccess({{"ret", 0}, {"data", {{{"name", "a"}}}}});
  ASSERT_TRUE(got.has_value());
  ASSERT_EQ(got->data.size(), 1u);
  EXPECT_EQ(got->data[0].name, "a");

  client.lastFailure(PlatformError{"d", -1, "x", "", 0});
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->code, -1);

  // Callers may pass no callbacks.
  client.request(nullptr, nullptr);
  // Calling an empty std::function throws, so these calls pass only if the wrappers check for a
  // missing callback.
  client.lastSuccess(kit::Json());
  client.lastFailure(PlatformError{});
}

}  // namespace
}  // namespace hl
