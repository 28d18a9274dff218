#pragma once
// The content server's home page of promoted services: a title section (logo,
// login, order), the three newest articles (fetched each time the page comes on
// screen; a row opens the article's page) and nine picture tiles, each opening a
// promotion page. A guide overlay covers the page while "showGuidance" is "0".
// Nothing in the app opens it; the developer menu does.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "app/StartAnimationView.h"
#include "community/TogetherModel.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/web/WebView.h"
#include "ui/LumoImageView.h"

namespace hl {

// One article row: picture, title, date and summary.
class TogetherCell : public kit::TableViewCell {
 public:
  static constexpr const char* kPlaceholderImage = "app_stub_image";

  explicit TogetherCell(std::string reuseIdentifier);
  void setData(const TogetherModel& model);

  const std::shared_ptr<LumoImageView>& headImage() const { return m_head; }
  const std::shared_ptr<kit::Label>& tLabel() const { return m_title; }
  const std::shared_ptr<kit::Label>& timeLabel() const { return m_time; }
  const std::shared_ptr<kit::Label>& detailLabel() const { return m_detail; }
  // The 1-point line along the row's bottom.
  const std::shared_ptr<kit::View>& bottomLine() const { return m_line; }

 private:
  std::shared_ptr<LumoImageView> m_head;
  std::shared_ptr<kit::Label> m_title;
  std::shared_ptr<kit::Label> m_time;
  std::shared_ptr<kit::Label> m_detail;
  std::shared_ptr<kit::View> m_line;
};

class TogetherViewController : public SpeRefreshAndLoadViewController, public StartAnimationViewDelegate {
 public:
  static constexpr const char* kNoArticlesText = "无最新动态";
  static constexpr const char* kRequestFailed = "请求失败";
  static constexpr int kTileCount = 9;

  TogetherViewController();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void requestData(bool firstPage) override;

  // --- The articles -----------------------------------------------------------------------
  void dataFromServer();
  void parseData(const std::vector<TogetherModel>& articles);
  const std::vector<TogetherModel>& m_arrData() const { return m_articles; }

  // --- Actions ----------------------------------------------------------------------------------
  void comeInLogin();
  void comeInOrder() {}
  void btnClick(const kit::Button& tile);
  // The title and body pictures of a tile's promotion page.
  static std::pair<std::string, std::string> tilePictures(int tag);
  void startAnimationBtnActionStartAnimationViewDelegate(StartAnimationView& view) override;

  const std::vector<std::shared_ptr<kit::Button>>& tiles() const { return m_tiles; }
  const std::shared_ptr<kit::Button>& loginButton() const { return m_loginBtn; }
  const std::shared_ptr<kit::Button>& orderButton() const { return m_orderBtn; }
  const std::shared_ptr<StartAnimationView>& m_animationView() const { return m_guide; }
  const std::shared_ptr<kit::TableView>& articleTable() const { return m_table; }

  // --- The table ----------------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

 private:
  void createTitleSectionUI(const std::shared_ptr<kit::View>& section);
  void createTableViewUI(const std::shared_ptr<kit::View>& area);
  void createAllBtnUI(const std::shared_ptr<kit::View>& area);
  std::shared_ptr<kit::Button> createBtnWithImage(const std::string& image, const kit::Rect& rect);
  void showTip(const std::string& text);

  std::vector<TogetherModel> m_articles;
  std::shared_ptr<kit::TableView> m_table;
  std::vector<std::shared_ptr<kit::Button>> m_tiles;
  std::shared_ptr<kit::Button> m_loginBtn;
  std::shared_ptr<kit::Button> m_orderBtn;
  std::shared_ptr<StartAnimationView> m_guide;
};

// A promotion page: a title picture across the top, a body picture below it, "back",
// "登录后使用" (the login screen) and "注册" (which does nothing).
class TogetherDetailViewController : public TabbarBaseViewController {
 public:
  TogetherDetailViewController(std::string titleImage, std::string bodyImage);

  void viewDidLoad() override;
  void backClicked();
  void comeInLogin();
  void comeInRegister() {}

  const std::string& titleImageName() const { return m_titleImage; }
  const std::string& bodyImageName() const { return m_bodyImage; }
  const std::shared_ptr<kit::Button>& loginButton() const { return m_loginBtn; }
  const std::shared_ptr<kit::Button>& registerButton() const { return m_registerBtn; }

 private:
  std::string m_titleImage;
  std::string m_bodyImage;
  std::shared_ptr<kit::Button> m_loginBtn;
  std::shared_ptr<kit::Button> m_registerBtn;
};

// An article's page ("详情"): the content server's article page, by a plain GET.
class TogetherWebViewController : public TabbarBaseViewController, public kit::WebViewDelegate {
 public:
  static constexpr const char* kTitle = "详情";

  // initWithId: the address carries the id as one escaped query component.
  explicit TogetherWebViewController(const std::string& articleId);

  void viewWillAppear(bool animated) override;
  void viewDidLoad() override;
  void webViewDidFinishLoad(kit::WebView& webView) override;
  void didFailLoadWithError(kit::WebView& webView, const kit::net::Error& error) override;

  const std::string& urlStr() const { return m_url; }
  const std::shared_ptr<kit::WebView>& webView() const { return m_webView; }
  // The content server's article base: its address + "/qe_cms2/api/client".
  static std::string articleBase();

 private:
  std::string m_url;
  std::shared_ptr<kit::WebView> m_webView;
};

}  // namespace hl
