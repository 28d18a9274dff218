// The phone-book text the invitation screen sends: names, the last mobile number and
// the three cleaned number forms; and the address book's file form.
#include <gtest/gtest.h>

#include "classes/InvitationFriendViewController.h"
#include "kit/foundation/Json.h"
#include "kit/services/AddressBook.h"

namespace hl {
namespace {

kit::AddressBookPerson invitationPerson(std::optional<std::string> first, std::optional<std::string> last,
                                        std::vector<kit::AddressBookPhone> phones) {
  return {std::move(first), std::move(last), std::move(phones)};
}

TEST(InvitationPhoneBook, EachPersonIsSentWithHisNameAndLastMobileNumber) {
  const std::string mobile = kit::AddressBook::kMobileLabel;
  const std::string home = kit::AddressBook::kHomeLabel;
  // The last four numbers pin the order and the exact patterns of the cleaning. "1 (23) 45-6"
  // loses " (" to give "123) 45-6", then ") " to give "12345-6", then "-" to give "123456". "(139)
  // 0000-0004" has no space before its bracket, so " (" does not match and the bracket stays:
  // "(13900000004". The space after "+86" is kept for the same reason, as it belongs to neither
  // pattern.
  const std::vector<kit::AddressBookPerson> people = {
      invitationPerson("A", "B", {{mobile, "13900000001"}}),
      invitationPerson(std::nullopt, "李", {{mobile, "13900000002"}}),
      invitationPerson("王", std::nullopt, {{home, "010-1234"}}),
      invitationPerson("两个", "号码", {{mobile, "111"}, {"iPhone", "222"}, {mobile, "333"}}),
      invitationPerson("国际", std::nullopt, {{mobile, "+86 139-0000-0003"}}),
      invitationPerson("括号", std::nullopt, {{mobile, "(139) 0000-0004"}}),
      invitationPerson("短", std::nullopt, {{mobile, "1 (23) 45-6"}}),
      invitationPerson(std::nullopt, std::nullopt, {{mobile, "13900000005"}}),
  };
  const std::string text = InvitationFriendViewController::phoneBookText(people);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.front(), '[');
  EXPECT_EQ(text.back(), ']');
  // Both sides are compared as parsed JSON, so indentation does not matter. A person with just a
  // home number is still sent, but without the "userPhone" key, and a person without names is sent
  // with an empty "userName".
  const kit::Json expected = kit::Json::parse(R"([
    {"userName": "AB", "userPhone": "13900000001"},
    {"userName": "李", "userPhone": "13900000002"},
    {"userName": "王"},
    {"userName": "两个号码", "userPhone": "333"},
    {"userName": "国际", "userPhone": "+86 13900000003"},
    {"userName": "括号", "userPhone": "(13900000004"},
    {"userName": "短", "userPhone": "123456"},
    {"userName": "", "userPhone": "13900000005"}
  ])");
  EXPECT_EQ(kit::Json::parse(text), expected);
  EXPECT_EQ(InvitationFriendViewController::phoneBookText({}), "[]");
}

// The human-readable form: two-space indentation, one value a line; bytes that are
// not UTF-8 do not lose the list.
TEST(InvitationPhoneBook, ListsAreWrittenIndentedAndBadBytesReplaced) {
  EXPECT_EQ(InvitationFriendViewController::toJSONData(kit::Json::parse(R"([{"userName":"A"}])")),
            std::optional<std::string>("[\n  {\n    \"userName\": \"A\"\n  }\n]"));
  EXPECT_EQ(InvitationFriendViewController::toJSONData(kit::Json::array()), std::optional<std::string>("[]"));
  // The byte 0xFF cannot occur in valid UTF-8; it must come back as U+FFFD, whose three bytes are
  // EF BF BD, with the "a" before it kept.
  const auto replaced = InvitationFriendViewController::toJSONData(kit::Json::array({"a\xff"}));
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(kit::Json::parse(*replaced), kit::Json::array({"a\xef\xbf\xbd"}));
}

TEST(InvitationPhoneBook, TheFileFormIsReadAndAnythingElseRefused) {
  // Bad entries are dropped one by one without refusing the list: of three phones just the first
  // has a text number, and of three people the 7 is no object, which leaves one phone and two
  // people.
  const auto people = kit::AddressBook::peopleFromJson(
      R"([{"firstName": "A", "phones": [{"label": "x", "number": "1"}, {"number": 2}, 5]}, 7, {"lastName": "B"}])");
  ASSERT_TRUE(people.has_value());
  ASSERT_EQ(people->size(), 2u);
  EXPECT_EQ((*people)[0].firstName, "A");
  ASSERT_EQ((*people)[0].phones.size(), 1u);
  EXPECT_EQ((*people)[0].phones[0].number, "1");
  EXPECT_EQ((*people)[1].lastName, "B");
  // The outer form is stricter: empty text, an object, an unclosed array and a bare string give no
  // list at all, not an empty one.
  for (const char* bad : {"", "{}", "[", "\"x\""}) EXPECT_FALSE(kit::AddressBook::peopleFromJson(bad)) << bad;
}

TEST(InvitationPhoneBook, TheSmsCarriesTheClientDownloadAddress) {
  const std::string address = InvitationFriendViewController::clientDownloadAddress();
  // Searching backwards from position 0 can match just at the start, so this is a prefix test.
  EXPECT_EQ(address.rfind("http://", 0), 0u);
  EXPECT_NE(address.find(":3380/qe_cms2/client/download.html"), std::string::npos);
  // Holds as long as the setting "invitation.smsText" does not supply a text without the address.
  EXPECT_NE(InvitationFriendViewController::invitationSmsText().find(address), std::string::npos);
}

}  // namespace
}  // namespace hl
