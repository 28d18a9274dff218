// The application records read from the platform's answers under the text rule,
// the token's escaping, and the faces a recommended application's row shows.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appcentre/InstalledInternalApplicationTableCell.h"
#include "appcentre/InternalApplicationDTO.h"
#include "appcentre/InternalApplicationDetail.h"
#include "appcentre/InternalApplicationDetailViewController.h"
#include "appcentre/InternalApplicationTableCell.h"
#include "kit/foundation/Json.h"
#include "kit/testing/KeyWindowTest.h"
#include "kit/testing/UIDriver.h"
#include "kit/ui/Application.h"
#include "kit/ui/Image.h"
#include "kit/ui/Window.h"

namespace hl {
namespace {

// Each row gives a dictionary and the four texts the record must hold afterwards. The number 7
// becomes "7", while null, an array, a dictionary and an absent key all give an empty text, so a
// field of the wrong type never fails the read.
TEST(AppCentreRecords, ListRecordReadsEveryValueAsText) {
  struct Case {
    const char* name;
    kit::Json dictionary;
    std::string lastDataId, appName, appToken, Price_type;
  } cases[] = {
      {"texts", {{"id", "7"}, {"appName", "成长档案"}, {"openid", "o-1"}, {"price_type", "2"}}, "7", "成长档案", "o-1", "2"},
      {"number id", {{"id", 7}, {"appName", "x"}}, "7", "x", "", ""},
      {"null values", {{"id", nullptr}, {"appName", nullptr}, {"openid", nullptr}}, "", "", "", ""},
      {"array and dictionary", {{"id", kit::Json::array({1})}, {"appName", {{"k", 1}}}}, "", "", "", ""},
      {"missing keys", kit::Json::object(), "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InternalApplicationDTO dto;
    dto.encodeFromDictionary(c.dictionary);
    EXPECT_EQ(dto.lastDataId, c.lastDataId);
    EXPECT_EQ(dto.appName, c.appName);
    EXPECT_EQ(dto.appToken, c.appToken);
    EXPECT_EQ(dto.openid, c.appToken) << "the open id is also the token";
    EXPECT_EQ(dto.Price_type, c.Price_type);
    EXPECT_FALSE(dto.extend.has_value()) << "never read from answers";
  }
  // No dictionary: the record stays as it was.
  InternalApplicationDTO kept;
  // The field is filled before the call, so a read that cleared or replaced it would show. The
  // array holds a dictionary with a usable appName, which also proves that the first element is
  // not read in place of the whole.
  kept.appName = "kept";
  kept.encodeFromDictionary(kit::Json::array({kit::Json{{"appName", "x"}}}));
  EXPECT_EQ(kept.appName, "kept");
}

// The version comes from the key "version" alone. With only "appVersion" in the answer the field
// is empty, and a null "version" does not fall back to "1.0" either. The literal text "<null>"
// counts as no value.
TEST(AppCentreRecords, DetailTakesItsVersionFromVersionAndDataOnlyFromADictionary) {
  struct VersionCase {
    const char* name;
    kit::Json dictionary;
    std::string appVersion;
  } versions[] = {
      {"both", {{"version", "2.0"}, {"appVersion", "1.0"}}, "2.0"},
      {"only appVersion", {{"appVersion", "1.0"}}, ""},
      {"number version", {{"version", 3}}, "3"},
      {"null version", {{"version", nullptr}, {"appVersion", "1.0"}}, ""},
      {"the text <null>", {{"version", "<null>"}}, ""},
  };
  for (const VersionCase& c : versions) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InternalApplicationDetail::fromDict(c.dictionary).appVersion, c.appVersion);
  }
  // The numbers 105, 1 and 4 must arrive as texts, the null as an empty text, and the key cpname
  // in the field CPName. The two picture names in appImg stay one text with their semicolon.
  const InternalApplicationDetail detail = InternalApplicationDetail::fromDict(
      kit::Json{{"id", 105}, {"cpname", "示范科技"}, {"appImg", "a.png;b.png"}, {"updateDate", "2026-09-01"},
                {"fileSize", "2.4M"}, {"compatibilit", nullptr}, {"tollType", 1}, {"sourceId", 4}});
  EXPECT_EQ(detail.lastDataId, "105");
  EXPECT_EQ(detail.CPName, "示范科技");
  EXPECT_EQ(detail.appImg, "a.png;b.png");
  EXPECT_EQ(detail.updateDate, "2026-09-01");
  EXPECT_EQ(detail.fileSize, "2.4M");
  EXPECT_EQ(detail.compatibilit, "");
  EXPECT_EQ(detail.tollType, "1");
  EXPECT_EQ(detail.sourceId, "4");

  // Only a dictionary under "data" counts as data. An array around a usable dictionary, a null, a
  // plain text, a missing key and an answer that is itself an array must all leave the optional
  // empty, even where "ret" is 0.
  struct RetCase {
    const char* name;
    kit::Json answer;
    bool hasData;
  } rets[] = {
      {"dictionary", {{"ret", 0}, {"data", {{"appName", "x"}}}}, true},
      {"array", {{"ret", 0}, {"data", kit::Json::array({kit::Json{{"appName", "x"}}})}}, false},
      {"null", {{"ret", 0}, {"data", nullptr}}, false},
      {"text", {{"ret", 0}, {"data", "x"}}, false},
      {"missing", {{"ret", 0}}, false},
      {"not a dictionary", kit::Json::array(), false},
  };
  for (const RetCase& c : rets) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InternalAppDetailRet::fromDict(c.answer).data.has_value(), c.hasData);
  }
}

// Letters, digits and the marks - . _ * pass unchanged. A space becomes %20 and not a plus sign,
// and a plus sign becomes %2B, so the two stay apart. Other characters are escaped byte by byte in
// UTF-8, so 中 gives the three escapes %E4%B8%AD. The tilde is escaped too.
TEST(AppCentreRecords, TokenIsEscapedWithTheReservedSet) {
  struct Case {
    const char* token;
    const char* escaped;
  } cases[] = {{"", ""},          {"a b", "a%20b"},      {"&", "%26"},        {"=", "%3D"},
               {"+", "%2B"},      {"/", "%2F"},          {"中文", "%E4%B8%AD%E6%96%87"},
               {"Az09-._*", "Az09-._*"}, {"{|}^`<>\\\"", "%7B%7C%7D%5E%60%3C%3E%5C%22"},
               {"!'();:@$,?%#[]~", "%21%27%28%29%3B%3A%40%24%2C%3F%25%23%5B%5D%7E"}};
  for (const Case& c : cases) {
    EXPECT_EQ(InternalApplicationDetailViewController::encodeAppToken(c.token), c.escaped) << c.token;
  }
}

// The row's face: the action title on its picture, and the struck-through list
// price while the application is for sale.
TEST(AppCentreRecords, RowFacesFollowThePriceTheOpenIdAndTheDevice) {
  // The application object is shared by the whole process, so it is reset before the test as well
  // as after it; schemes set by an earlier test would change which rows count as installed.
  kit::Application::shared().reset();
  // A price_type of "2" puts "/月" after both prices, so 5 and 10 show as ¥5/月 and ¥10/月. A price
  // of 0 is still shown, as ¥0. The in-app notice replaces the title but leaves the list price
  // standing. The rows with an openid expect an action title and no list price.
  struct Case {
    const char* name;
    kit::Json record;
    const char* title;
    const char* image;
    const char* listPrice;  // nullptr: hidden
  } cases[] = {
      {"one-off price", {{"price_type", "1"}, {"appPrice_me", "6"}, {"appPrice", "8"}}, "¥6",
       "download_button_normal", "¥8"},
      {"monthly price", {{"price_type", "2"}, {"appPrice_me", "5"}, {"appPrice", "10"}}, "¥5/月",
       "download_button_normal", "¥10/月"},
      {"free", {{"price_type", "1"}, {"appPrice_me", "0"}, {"appPrice", "0"}}, "¥0", "download_button_normal",
       "¥0"},
      {"in-app notice", {{"inapp", "1"}, {"inapp_notice", "内购"}, {"appPrice_me", "3"}, {"appPrice", "3"}}, "内购",
       "download_button_normal", "¥3"},
      {"company web app", {{"sourceId", "4"}, {"appType", "2"}, {"appPrice_me", "0"}}, "打开", "open_button_press",
       nullptr},
      {"bought web app", {{"openid", "o"}, {"appType", "2"}}, "打开", "open_button_press", nullptr},
      {"bought device app installed", {{"openid", "o"}, {"appType", "1"}, {"appLauncherUrl", "hlclassbook://open?"}},
       "打开", "open_button_press", nullptr},
      {"bought device app not installed", {{"openid", "o"}, {"appType", "1"}, {"appLauncherUrl", "hlhomework://x?"}},
       "下载", "open_button_press", nullptr},
      {"bought device app installed off the list", {{"openid", "o"}, {"appType", "1"}, {"appLauncherUrl", "x://y"}},
       "下载", "open_button_press", nullptr},
  };
  // The scheme hlhomework is left out, so its row expects a download. The scheme x is installed
  // and still expects a download, which shows that being installed is not enough for a scheme the
  // cell does not list.
  kit::Application::shared().setInstalledURLSchemes({"hlclassbook", "x"});
  // One cell shows every record in turn, as a reused row does.
  auto cell = std::make_shared<InternalApplicationTableCell>("app-row");
  // The rows with a list price come first, so a price left visible from an earlier record would
  // fail at the company web app, the first row that must hide it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto dto = std::make_shared<InternalApplicationDTO>();
    dto->encodeFromDictionary(c.record);
    cell->creatNewInternalApplicationTableCellItem(dto);
    EXPECT_EQ(cell->downloadBtn->title(), c.title);
    // The picture is read through its pointer on the next line, so a missing one has to end the
    // test here.
    ASSERT_TRUE(cell->downloadBtn->backgroundImage());
    EXPECT_EQ(cell->downloadBtn->backgroundImage()->name(), c.image);
    EXPECT_EQ(cell->otherPrizeLabel->isHidden(), c.listPrice == nullptr);
    // A null listPrice cannot be compared as a text, so the text is checked only where a price is
    // shown.
    if (c.listPrice) {
      EXPECT_EQ(cell->otherPrizeLabel->text(), c.listPrice);
    }
  }
  kit::Application::shared().reset();
}

// The limit counts characters and not bytes: fifteen Chinese characters take 45 bytes in UTF-8 and
// are shown whole. With a sixteenth, the first fifteen stay and three dots follow, so
// "abcdefghijklmnop" loses its "p".
TEST(AppCentreRecords, RowCutsTheIntroductionAtFifteenCharacters) {
  struct Case {
    const char* introduction;
    const char* shown;
  } cases[] = {{"", ""},
               {"一二三四五六七八九十一二三四五", "一二三四五六七八九十一二三四五"},
               {"一二三四五六七八九十一二三四五六", "一二三四五六七八九十一二三四五..."},
               {"abcdefghijklmnop", "abcdefghijklmno..."}};
  auto cell = std::make_shared<InternalApplicationTableCell>();
  for (const Case& c : cases) {
    auto dto = std::make_shared<InternalApplicationDTO>();
    dto->encodeFromDictionary(kit::Json{{"appIntroduce", c.introduction}, {"appDownNum", 42}});
    cell->creatNewInternalApplicationTableCellItem(dto);
    EXPECT_EQ(cell->nameLabelTwo->text(), c.shown) << c.introduction;
    EXPECT_EQ(cell->downLoadCountLabel->text(), "下载：42");
  }
}

// Hears which advertisement and which right the installed row's taps report.
class AppCentreInstalledRowListener : public InstalledInternalApplicationDelegate {
 public:
  void adsBtnTwoActionInstalledInternalApplicationDelegate(const std::optional<RollAdsDataDTO>& ads) override {
    // A tap without an advert is noted as "none", so it can be told from a tap that reported
    // nothing, which leaves the list empty.
    left.push_back(ads ? ads->adsId : "none");
  }
  void adsBtnThreeActionInstalledInternalApplicationDelegate(const std::optional<RollAdsDataDTO>& ads) override {
    right.push_back(ads ? ads->adsId : "none");
  }
  void selecterBtnActionDelegate(kit::Button& button) override { ticked.push_back(button.tag()); }
  std::vector<std::string> left, right;
  std::vector<int> ticked;
};

class AppCentreRowsOnScreen : public kit::KeyWindowTest {};

TEST_F(AppCentreRowsOnScreen, InstalledRowShowsTwoAdvertsAndReportsItsRight) {
  auto listener = std::make_shared<AppCentreInstalledRowListener>();
  auto cell = std::make_shared<InstalledInternalApplicationTableCell>("installed");
  cell->delegate = listener;
  cell->setFrame(kit::Rect(0, 0, 320, 100));
  window->addSubview(cell);
  kit::UIDriver driver(window);
  // The cell has two places for adverts. An empty place still reports its tap, but with no advert,
  // and a third advert changes nothing against two.
  struct Case {
    std::size_t adverts;
    const char* left;
    const char* right;
  } cases[] = {{0, "none", "none"}, {1, "a0", "none"}, {2, "a0", "a1"}, {3, "a0", "a1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adverts);
    std::vector<RollAdsDataDTO> ads(c.adverts);
    for (std::size_t i = 0; i < ads.size(); ++i) {
      ads[i].adsId = "a" + std::to_string(i);
      ads[i].adsUrl = "http://127.0.0.1/ad" + std::to_string(i) + ".png";
    }
    cell->creatInstalledAdsTableCellItem(ads);
    // Both handlers append, so the lists are emptied for each case. Comparing with a list of one
    // entry then also proves that one tap reports once.
    listener->left.clear();
    listener->right.clear();
    driver.settle();
    // A tap that does not land ends the test here instead of showing up later as a wrong report.
    ASSERT_TRUE(driver.tap(cell->adsBtnTwo));
    ASSERT_TRUE(driver.tap(cell->adsBtnThree));
    EXPECT_EQ(listener->left, std::vector<std::string>{c.left});
    EXPECT_EQ(listener->right, std::vector<std::string>{c.right});
    // The guard also keeps the index valid, as ads[1] exists only from two adverts on.
    if (c.adverts >= 2) {
      EXPECT_EQ(cell->adsImageThree->imageURL(), ads[1].adsUrl) << "a third advert is not shown";
    }
  }

  // The rights mode: the tick starts ticked and reports its row.
  auto right = std::make_shared<InstalledInternalApplicationTableCell>("right");
  right->delegate = listener;
  AuthorizationInfoDTO info;
  info.api_desc = "获取你的昵称";
  // The path names row 2 of section 0. The row number is what the tick must carry as its tag, and
  // the last check expects that 2 back from the listener.
  right->creatAuthorizationInfoTableCellItem(info, kit::IndexPath::forRow(2, 0));
  // The first cell ends at y 100 and this one starts at 120, so a tap on the tick cannot land on
  // the advert buttons.
  right->setFrame(kit::Rect(0, 120, 320, 40));
  window->addSubview(right);
  driver.settle();
  EXPECT_TRUE(right->selecterBtn->isSelected());
  EXPECT_EQ(right->cellContent->text(), "获取你的昵称");
  ASSERT_TRUE(driver.tap(right->selecterBtn));
  EXPECT_EQ(listener->ticked, std::vector<int>{2});
}

}  // namespace
}  // namespace hl
