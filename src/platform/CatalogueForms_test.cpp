// The pieces every command method is made of: the terminal form and its token, and
// query texts whose values cannot change the query.
#include "platform/CatalogueForms.h"

#include <gtest/gtest.h>

#include "kit/foundation/UserDefaults.h"
#include "kit/net/FormEncoding.h"
#include "platform/CipherSettings.h"
#include "platform/DES3Util.h"

namespace hl::catalogue {
namespace {

// The token part of an `extend` value ("token,yyyyMMddHHmmss,random").
std::string tokenIn(const kit::Json& form) {
  std::string text = DES3Util::decryptWithKey(form.at("extend").get<std::string>(), CipherSettings::keyA()).value();
  std::size_t last = text.rfind(',');
  std::size_t middle = text.rfind(',', last - 1);
  EXPECT_EQ(last - middle - 1, 14u) << text;
  return text.substr(0, middle);
}

TEST(CatalogueFormsTest, TerminalFormsCarryCommandOriginAndTheChosenToken) {
  kit::Json form = terminalForm("findFriend", {{"name", "李"}, {"id", "0"}});
  EXPECT_EQ(form["commandtype"], "findFriend");
  EXPECT_EQ(form["origin"], "l76s73w82");
  EXPECT_EQ(form["name"], "李");
  EXPECT_EQ(form["id"], "0");
  EXPECT_EQ(form.size(), 5u);
  EXPECT_EQ(tokenIn(form), "") << "nobody is signed in";

  kit::Json beforeLogin = terminalForm("login", kit::Json::object(), Extend::EmptyToken);
  EXPECT_EQ(tokenIn(beforeLogin), "");
  EXPECT_EQ(beforeLogin.size(), 3u);
}

TEST(CatalogueFormsTest, QueryValuesAreEscapedOneByOne) {
  Query query("http://host/api/clazz/create");
  query.add("token", "t").add("name", "一班&token=x#?").add("desc", "a b+c/d").add("school", "");
  const std::string& url = query.str();
  EXPECT_EQ(
      url, "http://host/api/clazz/create?token=t&name=%E4%B8%80%E7%8F%AD%26token%3Dx%23%3F&desc=a%20b%2Bc%2Fd&school=");
  // Escaping the whole URL again (the GET transport does) changes nothing.
  EXPECT_EQ(kit::net::escapeURLString(url), url);
  kit::net::FormPairs pairs = kit::net::parseQueryString(url.substr(url.find('?') + 1));
  kit::net::FormPairs expected{{"token", "t"}, {"name", "一班&token=x#?"}, {"desc", "a b+c/d"}, {"school", ""}};
  EXPECT_EQ(pairs, expected);
  EXPECT_EQ(component("-._~"), "-._~");
}

TEST(CatalogueFormsTest, ErrorsConvertBothWays) {
  PlatformError error{"d", -1011, "desc", "reason", 500};
  EXPECT_EQ(platformError(clientError(error)), error);
}

}  // namespace
}  // namespace hl::catalogue
