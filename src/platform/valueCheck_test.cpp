/*
 * Pins the signature step by step: key order, value formatting, escaping, and finally whole `sig`
 * values under fixed salts. Tests that need a salt from the settings use the fixture, which writes
 * both salts into the shared configuration and resets it afterwards; the other suites call
 * functions that read no settings. Because the expected digests are literals, a change in any step
 * shows up here, and the tests of the single steps help to tell which one moved.
 */
#include "platform/valueCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kit/foundation/Config.h"
#include "platform/ZUVEncrypt.h"

namespace hl {
namespace {

// Fixed salts so the expected signatures below, computed outside this code, hold
// whatever the settings file says.
class ValueCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The configuration is shared by the whole process, so these values stay visible until
    // TearDown resets them; tests running at the same time in one process would see them too.
    kit::Config::shared().set("cipher.signatureSalt", "S@lt 2024/ok~ABCDEFG");
    kit::Config::shared().set("cipher.advertSalt", "Ads+salt!");
  }
  void TearDown() override { kit::Config::shared().reset(); }
};

TEST_F(ValueCheckTest, WorkedLoginExample) {
  kit::Json form = {{"commandtype", "login"}, {"account", "a b"}, {"origin", "l76s73w82"}};
  // The keys sort as account, commandtype, origin. Each "=" becomes "%3D", the space in "a b"
  // becomes "+", and the pairs and the salt follow one another without a separator, so "login"
  // runs straight into "origin".
  EXPECT_EQ(valueCheck::inputStrWithDic(form),
            "account%3Da+bcommandtype%3Dloginorigin%3Dl76s73w82"
            "S%40lt+2024%2Fok%7EABCDEFG");
  // Passing a named form picks the copying overload, which is why the check below can expect the
  // argument to have no `sig`.
  kit::Json signedForm = valueCheck::addSigdic(form);
  EXPECT_EQ(signedForm["sig"], "BD202023B32F858C0F654624C7AAFC4B");
  // Every pair kept, the argument untouched.
  EXPECT_EQ(signedForm.size(), 4u);
  EXPECT_EQ(signedForm["account"], "a b");
  EXPECT_FALSE(form.contains("sig"));
}

TEST_F(ValueCheckTest, AdvertSignatureUsesTheAdvertSalt) {
  kit::Json form = {{"extend", "XYZ=="}, {"origin", "activitys"}};
  EXPECT_EQ(valueCheck::inputStrWithAdsDic(form), "extend%3DXYZ%3D%3Dorigin%3DactivitysAds%2Bsalt%21");
  EXPECT_EQ(valueCheck::addAdsSigdic(form)["sig"], "A99E9E19B347196B57FBB888D0171726");
  // The same form under the other salt must give another signature, which would catch both
  // variants reading one setting.
  EXPECT_NE(valueCheck::addAdsSigdic(form)["sig"], valueCheck::addSigdic(form)["sig"]);
}

TEST_F(ValueCheckTest, NumericKeyOrderAndNonAsciiValues) {
  kit::Json form = {{"msg", "中 文"}, {"k10", 2}, {"k2", "1"}};
  // Plain byte order would put "k10" before "k2"; the digit runs 2 and 10 compare as numbers. The
  // value 2 is a number and "1" a string, yet both print without quotes.
  EXPECT_EQ(valueCheck::signatureText(form, "|"), "k2=1k10=2msg=中 文|");
  EXPECT_EQ(valueCheck::addSigdic(form)["sig"], "2753585F2988B63CF277703943FE5850");
}

TEST(ValueCheckOrderTest, DigitRunsCompareAsNumbers) {
  struct Case {
    const char *a, *b;
  };
  // a sorts strictly before b.
  const Case cases[] = {
      {"k2", "k10"},
      {"page9", "page10"},
      {"page10", "pagea"},
      {"Z", "a"},
      {"Page", "page"},
      {"a", "b"},
      {"abc", "abcd"},
      {"", "a"},
      {"x9y", "x10a"},
      {"a2b3", "a2b10"},
      {"k1", "kA"},
      {"9", "10"},
      {"k01", "k1"},
      {"k007", "k8"},
      {"commandtype", "extend"},
      {"a", "中"},
      {"k99999999999999999999", "k100000000000000000000"},
  };
  // Each pair is tried both ways round, since std::sort needs a consistent order. In "page10" and
  // "pagea" a digit meets a letter, so the characters decide, not numbers. The runs of 20 and 21
  // digits exceed 64 bits and are decided by length. "k01" and "k1" are equal as numbers, so their
  // bytes decide.
  for (const Case& c : cases) {
    EXPECT_LT(valueCheck::numericCompare(c.a, c.b), 0) << c.a << " < " << c.b;
    EXPECT_GT(valueCheck::numericCompare(c.b, c.a), 0) << c.b << " > " << c.a;
  }
  EXPECT_EQ(valueCheck::numericCompare("k10", "k10"), 0);

  std::vector<std::string> keys = {"page10", "sig2", "page9", "Page", "page", "page1", "origin", "extend"};
  std::sort(keys.begin(), keys.end(),
            [](const std::string& a, const std::string& b) { return valueCheck::numericCompare(a, b) < 0; });
  // "page" comes before "page1" because it ends first, and "Page" leads because capitals have
  // lower codes than small letters.
  EXPECT_EQ(keys, (std::vector<std::string>{"Page", "extend", "origin", "page", "page1", "page9", "page10", "sig2"}));
}

TEST(ValueCheckEscapeTest, EscapesAllButLettersDigitsAndFourMarks) {
  struct Case {
    const char *text, *escaped;
  };
  // "%20" becomes "%2520": input that looks escaped already is escaped again. "~" is escaped and
  // "*" is not, unlike in the query strings of URL::appendParam.
  const Case cases[] = {
      {"a b", "a+b"},      {"a=b", "a%3Db"},      {"-._*", "-._*"},
      {"~", "%7E"},        {"+", "%2B"},          {"&", "%26"},
      {"%20", "%2520"},    {"%", "%25"},          {"()!'/:;?@,$#[]", "%28%29%21%27%2F%3A%3B%3F%40%2C%24%23%5B%5D"},
      {"中", "%E4%B8%AD"}, {"😀", "%F0%9F%98%80"}, {"\n\t", "%0A%09"},
      {"  ", "++"},        {"AZaz09", "AZaz09"},
  };
  for (const Case& c : cases) EXPECT_EQ(valueCheck::escapeForSignature(c.text), c.escaped) << c.text;
}

TEST(ValueCheckValuesTest, ValuesAreWrittenAsThePlatformPrintedThem) {
  kit::Json form = {{"i", 12}, {"n", -3}, {"f", 1.5}, {"t", true}, {"z", nullptr}, {"s", ""}};
  // The boolean prints as 1 and null as "<null>", while an empty string leaves nothing after its
  // "=", so "s=" is followed directly by "t".
  EXPECT_EQ(valueCheck::signatureText(form, ""), "f=1.5i=12n=-3s=t=1z=<null>");

  // The usage upload's list of records: the platform's indented description.
  kit::Json usage = {{"data", kit::Json::array({{{"key", "1"}, {"num", "0"}},
                                                {{"key", "8"}, {"data", kit::Json::array()}},
                                                {{"key", "9"}, {"data", {{{"subid", "3"}}}}}})}};
  // The line breaks and indentation are part of the signed text, so they are compared exactly.
  // Inside a record "data" is printed before "key", and an empty array still takes two lines.
  EXPECT_EQ(valueCheck::signatureText(usage, ""),
            "data=(\n"
            "        {\n"
            "        key = 1;\n"
            "        num = 0;\n"
            "    },\n"
            "        {\n"
            "        data =         (\n"
            "        );\n"
            "        key = 8;\n"
            "    },\n"
            "        {\n"
            "        data =         (\n"
            "                        {\n"
            "                subid = 3;\n"
            "            }\n"
            "        );\n"
            "        key = 9;\n"
            "    }\n"
            ")");
}

TEST(ValueCheckValuesTest, SortedCopyAndFilteredValue) {
  // An array is no form, so the result is an empty object and not the array itself.
  EXPECT_EQ(valueCheck::dictionarySort(kit::Json::array()), kit::Json::object());
  kit::Json form = {{"a", "1"}, {"n", nullptr}, {"k", 3}};
  EXPECT_EQ(valueCheck::dictionarySort(form), form);
  EXPECT_EQ(valueCheck::stringWithFilted(form, "n"), kit::Json(""));
  EXPECT_EQ(valueCheck::stringWithFilted(form, "a"), kit::Json("1"));
  EXPECT_EQ(valueCheck::stringWithFilted(form, "k"), kit::Json(3));
  EXPECT_EQ(valueCheck::stringWithFilted(form, "missing"), std::nullopt);
  // A default Json is null, not an object, so the lookup ends before any key is searched.
  EXPECT_EQ(valueCheck::stringWithFilted(kit::Json(), "a"), std::nullopt);
}

TEST_F(ValueCheckTest, SigIsTheMd5OfTheEscapedText) {
  kit::Json form = {{"commandtype", "getMessageList"},
                    {"extend", "Ab+/c=="},
                    {"origin", "l76s73w82"},
                    {"searchPage", "1"},
                    {"pageSize", 20},
                    {"smsMessageType", "2,3,10"}};
  // This ties the two public functions together without a literal digest: the text shown by
  // inputStrWithDic must be exactly what addSigdic hashes, for a form mixing strings, a number and
  // characters that need escaping.
  EXPECT_EQ(valueCheck::addSigdic(form)["sig"], ZUVEncrypt::ZUVmd5(valueCheck::inputStrWithDic(form)));
}

}  // namespace
}  // namespace hl
