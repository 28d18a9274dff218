/*
 * Shows a landing page of three bands, a title strip with buttons, a short article list and a
 * block of picture tiles, and the two kinds of page it pushes. The bands are built once when the
 * view loads, while the articles are asked for at each appearance. An answer is read into
 * m_articles, which the table's methods serve row by row, and the table is reloaded in a later
 * turn of the run loop. A tile's tag picks the two pictures of a promotion page; a row's id makes
 * the address of a web page.
 */
#include "community/TogetherViewController.h"

#include "account/LoginViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/CatalogueForms.h"
#include "platform/HttpConnctionManager.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

constexpr const char* kTogetherCellId = "cellId";
// The tiles' pictures in tag order.
constexpr const char* kTogetherTileImages[TogetherViewController::kTileCount] = {
    "首页_13.jpg", "首页_15.jpg", "首页_18.jpg", "首页_21.jpg", "首页_22.jpg",
    "首页_24.jpg", "首页_29.jpg", "首页_30.jpg", "首页_31.jpg"};

// Measures on the 667-point design canvas, scaled to the screen's height.
double togetherScaled(double value) { return value * kit::Screen::mainBounds().height() / 667.0; }

kit::Color togetherGrey() { return kit::Color::rgb255(245, 246, 248); }

}  // namespace

// --- The article row ----------------------------------------------------------------------------------

TogetherCell::TogetherCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  // The row is 68 high on the design canvas; the picture, its margins and the gaps
  // between the texts scale with it so that the picture stays inside a shorter row.
  // The texts keep their fonts' line heights and the date its plain 70 × 12.
  const double W = kit::Screen::mainBounds().width() - 30;
  // The picture and its two margins add up to the row height, 10 + 48 + 10 = 68, and share one
  // scale, so this holds on any screen. heightForRowAtIndexPath must return the same scaled 68, or
  // the line at the foot would be misplaced.
  const double rowHeight = togetherScaled(68);
  const double margin = togetherScaled(10);
  const double side = togetherScaled(48);
  const double textX = margin + side + margin;
  const double titleHeight = 18;
  m_head = std::make_shared<LumoImageView>(kit::Rect(margin, margin, side, side));
  // The title ends at W - 80, exactly where the date begins, so a long title cannot run under the
  // date.
  m_title = std::make_shared<kit::Label>(kit::Rect(textX, margin, W - textX - 80, titleHeight));
  m_title->setFont(kit::Font::system(15));
  m_title->setTextColor(kit::Color::black());
  // Half the difference of the two heights, (18 - 12) / 2 = 3, centres the date on the title's
  // line.
  m_time = std::make_shared<kit::Label>(kit::Rect(W - 80, margin + (titleHeight - 12) / 2, 70, 12));
  m_time->setFont(kit::Font::system(10));
  const double detailY = margin + titleHeight + togetherScaled(5);
  // The height is what remains down to the picture's lower edge. At scale 1 the text starts at 10
  // + 18 + 5 = 33 and gets 58 - 33 = 25. Since the title's 18 does not scale, a shorter screen
  // leaves the summary less than its proportional share.
  m_detail = std::make_shared<kit::Label>(kit::Rect(textX, detailY, W - textX - 10, margin + side - detailY));
  m_detail->setFont(kit::Font::system(9));
  m_detail->setNumberOfLines(2);
  auto line = std::make_shared<kit::View>(kit::Rect(0, rowHeight - 1, W, 1));
  line->setBackgroundColor(togetherGrey());
  m_line = line;
  for (const std::shared_ptr<kit::View>& part :
       std::initializer_list<std::shared_ptr<kit::View>>{m_head, m_title, m_time, m_detail, line}) {
    contentView()->addSubview(part);
  }
}

// Cells are reused, so all four parts are set each time, even to an empty text; a part left out
// would keep the content of the article shown before.
void TogetherCell::setData(const TogetherModel& model) {
  m_head->setImageForAllSDK(model.headerStr, kit::Image::named(kPlaceholderImage));
  m_title->setText(model.titleStr);
  m_time->setText(model.timeStr);
  m_detail->setText(model.detailStr);
}

// --- The page --------------------------------------------------------------------------------------------

TogetherViewController::TogetherViewController()
    : SpeRefreshAndLoadViewController(initNoNeedAutoRefresh, kit::TableViewStyle::Plain, false, false, false) {}

void TogetherViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  // The page's own layout replaces the base's list.
  tableView()->setHidden(true);
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width();

  // On the canvas the bands cover 0 to 63, 78 to 280 and 295 to 637, so 15 lies between neighbours
  // and 30 below the last. Changing one height means moving the bands under it by hand.
  auto titleSection = std::make_shared<kit::View>(kit::Rect(0, 0, W, togetherScaled(63)));
  view()->addSubview(titleSection);
  createTitleSectionUI(titleSection);

  auto articles = std::make_shared<kit::View>(kit::Rect(15, togetherScaled(78), W - 30, togetherScaled(202)));
  articles->setBackgroundColor(kit::Color::rgb255(230, 231, 233));
  view()->addSubview(articles);
  createTableViewUI(articles);

  auto tiles = std::make_shared<kit::View>(kit::Rect(15, togetherScaled(295), W - 30, togetherScaled(342)));
  tiles->setBackgroundColor(kit::Color::clear());
  view()->addSubview(tiles);
  createAllBtnUI(tiles);

  // The page is built when its view first loads, not when it is made, so "showGuidance"
  // is read at that moment.
  if (kit::UserDefaults::standard().stringForKey("showGuidance") == std::optional<std::string>("0")) {
    // Only a stored "0" leads here: a missing key gives an empty optional, which differs from "0",
    // and no guide appears. The guide has the screen's size and is added last, so it lies over all
    // three bands.
    m_guide = std::make_shared<StartAnimationView>(screen, "");
    m_guide->setDelegate(std::static_pointer_cast<StartAnimationViewDelegate>(shared_from(this)));
    view()->addSubview(m_guide);
  }
}

void TogetherViewController::createTitleSectionUI(const std::shared_ptr<kit::View>& section) {
  const double W = section->frame().width();
  const double bottom = section->frame().height();
  auto logo = std::make_shared<kit::ImageView>(
      kit::Rect(15, 21, 145 * kit::Screen::mainBounds().width() / 375, togetherScaled(32)));
  logo->setImage(kit::Image::named("首页_03.png"));
  section->addSubview(logo);
  // The controller holds the buttons and the buttons hold their actions, so a strong pointer in an
  // action would form a cycle and neither would be freed. The weak one is locked at each press,
  // and a press after the controller is gone does nothing.
  std::weak_ptr<TogetherViewController> weak = shared_from(this);
  m_loginBtn = std::make_shared<kit::Button>(kit::Rect(W - 15 - 49, bottom - 29, 49, 19));
  m_loginBtn->setImage(kit::Image::named("首页_08.png"));
  m_loginBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->comeInLogin();
  });
  section->addSubview(m_loginBtn);
  // The place is counted from the login button's left edge, so that button must exist first. On a
  // width of 375 login starts at 311 and this one at 311 - 25 - 49 = 237.
  m_orderBtn = std::make_shared<kit::Button>(kit::Rect(m_loginBtn->frame().x() - 25 - 49, bottom - 29, 49, 19));
  m_orderBtn->setImage(kit::Image::named("首页_06.png"));
  m_orderBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->comeInOrder();
  });
  section->addSubview(m_orderBtn);
}

void TogetherViewController::createTableViewUI(const std::shared_ptr<kit::View>& area) {
  m_table = std::make_shared<kit::TableView>(kit::Rect(0, 0, area->frame().width(), area->frame().height()),
                                             kit::TableViewStyle::Plain);
  auto self = shared_from(this);
  m_table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  m_table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_table->setBackgroundColor(kit::Color::clear());
  m_table->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  area->addSubview(m_table);
}

void TogetherViewController::createAllBtnUI(const std::shared_ptr<kit::View>& area) {
  // Two columns 10 apart: on the left tile 0 (166 high) over tiles 2, 4 and 6; on the
  // right tile 1 (78 high) over tiles 3, 5, 7 and 8, each column filling the area.
  const double column = (area->frame().width() - 10) / 2;
  const double H = area->frame().height();
  const double gap = togetherScaled(10);
  const double big = togetherScaled(166);
  // The left column holds one big tile, three small ones and three gaps. On the canvas the small
  // ones get (342 - 166 - 30) / 3, about 48.7 each.
  const double leftSmall = (H - big - 3 * gap) / 3;
  const double rightSmall = (H - 4 * gap) / 5;
  std::vector<kit::Rect> frames(kTileCount);
  frames[0] = kit::Rect(0, 0, column, big);
  // The index 2 + 2 * i gives tiles 2, 4 and 6. On the canvas they start at 176, about 234.7 and
  // about 293.3, and the last ends at 342, the foot of the area.
  for (int i = 0; i < 3; ++i) frames[2 + 2 * i] = kit::Rect(0, big + gap + i * (leftSmall + gap), column, leftSmall);
  frames[1] = kit::Rect(column + 10, 0, column, togetherScaled(78));
  for (int i = 0; i < 3; ++i) {
    frames[3 + 2 * i] = kit::Rect(column + 10, (i + 1) * (rightSmall + gap), column, rightSmall);
  }
  frames[8] = kit::Rect(column + 10, 4 * (rightSmall + gap), column, rightSmall);
  for (int tag = 0; tag < kTileCount; ++tag) {
    auto tile = createBtnWithImage(kTogetherTileImages[tag], frames[static_cast<std::size_t>(tag)]);
    // The tag is the tile's index in kTogetherTileImages and also the key tilePictures uses for
    // the promotion page. Reordering the pictures without the services there would open the wrong
    // page.
    tile->setTag(tag);
    area->addSubview(tile);
    m_tiles.push_back(tile);
  }
}

std::shared_ptr<kit::Button> TogetherViewController::createBtnWithImage(const std::string& image,
                                                                        const kit::Rect& rect) {
  auto button = std::make_shared<kit::Button>(rect);
  button->setImage(kit::Image::named(image));
  button->setBackgroundColor(kit::Color::clear());
  std::weak_ptr<TogetherViewController> weak = shared_from(this);
  // One action serves every tile: it reads the tag from the pressed control at press time, because
  // createAllBtnUI sets the tag only after this method has returned.
  button->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& control) {
    auto self = weak.lock();
    auto* tile = dynamic_cast<kit::Button*>(&control);
    if (self && tile) self->btnClick(*tile);
  });
  return button;
}

void TogetherViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  view()->setBackgroundColor(togetherGrey());
  // The base's bar parts are hidden after the base's own viewWillAppear, so that anything it does
  // to them comes first. Each may be null and is checked.
  if (navigationBG) navigationBG->setHidden(true);
  if (m_backBtn) m_backBtn->setHidden(true);
  if (m_bgView) m_bgView->setHidden(true);
  dataFromServer();
}

// The list has a single fixed page, so a request for the first page and one for a further page do
// the same.
void TogetherViewController::requestData(bool firstPage) {
  (void)firstPage;
  dataFromServer();
}

void TogetherViewController::dataFromServer() {
  showWaitingView();
  // Both callbacks hold the controller strongly, so it stays alive until the request has ended
  // even if the page has been left by then.
  auto self = shared_from(this);
  auto reloadLater = [self] {
    // After the answer's callback has finished, as the platform queued it.
    kit::RunLoop::main().post([self] {
      self->reloadDeals();
      if (self->m_table) self->m_table->reloadData();
    });
  };
  HttpConnctionManager::sharedInstance().togetherWithPageNum(
      "1", "3",
      [self, reloadLater](const kit::Json& answer) {
        self->removeAllWaitingView();
        community::TogetherArticles read = community::readTogetherArticles(answer);
        if (!read.succeeded) {
          // The rows of the last good answer stay.
          self->showTip(read.failureText);
        } else {
          // Cleared only once the answer is known to be good, and needed because parseData
          // appends: without it a second answer of 3 articles would give 6 rows. A good but empty
          // answer thus empties the list and shows a tip, while a failed one leaves the rows
          // alone.
          self->m_articles.clear();
          if (read.articles.empty()) {
            self->showTip(kNoArticlesText);
          } else {
            self->parseData(read.articles);
          }
        }
        reloadLater();
      },
      [self, reloadLater](const RequestOperationPtr&, const PlatformError&) {
        // A transport error leaves m_articles untouched as well, so the reload below draws the
        // same rows again.
        self->showTip(kRequestFailed);
        self->removeAllWaitingView();
        reloadLater();
      });
}

void TogetherViewController::parseData(const std::vector<TogetherModel>& articles) {
  m_articles.insert(m_articles.end(), articles.begin(), articles.end());
}

void TogetherViewController::showTip(const std::string& text) { PubllicMaskViewHelper::showTipViewWith(text, view(), 1); }

// Without a navigation controller there is nothing to push onto and the press has no effect; the
// other pushes here follow the same rule.
void TogetherViewController::comeInLogin() {
  if (auto navigation = navigationController()) navigation->pushViewController(std::make_shared<LoginViewController>(), true);
}

std::pair<std::string, std::string> TogetherViewController::tilePictures(int tag) {
  // One promoted service per tile: home-school, two course offers, questions and
  // answers, growth, a teacher assistant, smart teaching, subject resources; any
  // other tag the class circle.
  static const char* const kServices[] = {"home_school", "course_a", "course_b", "questions", "growth",
                                          "assistant",   "teaching", "resources"};
  // The range is tested before the array is indexed, so no tag can read outside it. Tag 3 gives
  // "together_questions_title" and "together_questions_body"; tag 8, the last tile, and a negative
  // tag both give the "class_circle" pair.
  const std::string service = tag >= 0 && tag < 8 ? kServices[tag] : "class_circle";
  return {"together_" + service + "_title", "together_" + service + "_body"};
}

void TogetherViewController::btnClick(const kit::Button& tile) {
  auto [title, body] = tilePictures(tile.tag());
  auto page = std::make_shared<TogetherDetailViewController>(title, body);
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// Stores the value that makes the check in viewDidLoad fail, so the guide is not built again the
// next time this page loads.
void TogetherViewController::startAnimationBtnActionStartAnimationViewDelegate(StartAnimationView& view) {
  (void)view;
  kit::UserDefaults::standard().setString("showGuidance", "1");
}

int TogetherViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return static_cast<int>(m_articles.size());
}

std::shared_ptr<kit::TableViewCell> TogetherViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                  const kit::IndexPath& indexPath) {
  // The cast gives null both when no cell is waiting for reuse and when the waiting one is of
  // another type; either way a new cell is made under the same identifier, so it can be reused
  // later.
  auto cell = std::dynamic_pointer_cast<TogetherCell>(table.dequeueReusableCell(kTogetherCellId));
  if (!cell) cell = std::make_shared<TogetherCell>(kTogetherCellId);
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  cell->setBackgroundColor(kit::Color::clear());
  const auto row = static_cast<std::size_t>(indexPath.row);
  // m_articles changes inside the answer's callback, but the table reloads later. If 3 rows shrink
  // to 1, the table may still ask for row 2 in between; the check then leaves the cell without new
  // data instead of reading past the end.
  if (row < m_articles.size()) cell->setData(m_articles[row]);
  return cell;
}

double TogetherViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  return togetherScaled(68);
}

void TogetherViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  const auto row = static_cast<std::size_t>(indexPath.row);
  // A tap can also fall between the change of m_articles and the reload. A negative row turns into
  // a huge unsigned number here and is refused by the same test.
  if (row >= m_articles.size()) return;
  auto page = std::make_shared<TogetherWebViewController>(m_articles[row].idStr);
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// --- The promotion page ------------------------------------------------------------------------------------

TogetherDetailViewController::TogetherDetailViewController(std::string titleImage, std::string bodyImage)
    : m_titleImage(std::move(titleImage)), m_bodyImage(std::move(bodyImage)) {}

void TogetherDetailViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  if (navigationBG) navigationBG->setHidden(true);
  if (m_backBtn) m_backBtn->setHidden(true);
  if (m_bgView) m_bgView->setHidden(true);
  const kit::Rect screen = kit::Screen::mainBounds();
  const double W = screen.width();
  const double H = screen.height();
  // The title picture takes 142 of 667 parts of the screen's height, and the body the rest down to
  // 44 above the bottom. At a height of 667 the body is 667 - 44 - 142 = 481 high, and the strip
  // below it is for the two buttons.
  const double titleHeight = H * 142 / 667;
  auto title = std::make_shared<kit::ImageView>(kit::Rect(0, 0, W, titleHeight));
  title->setImage(kit::Image::named(m_titleImage));
  view()->addSubview(title);
  auto body = std::make_shared<kit::ImageView>(kit::Rect(0, titleHeight, W, H - 44 - titleHeight));
  body->setImage(kit::Image::named(m_bodyImage));
  view()->addSubview(body);

  std::weak_ptr<TogetherDetailViewController> weak = shared_from(this);
  // The whole 70 by 64 area takes the touch, while the insets keep the arrow small inside it. It
  // is added after the title picture because the two overlap and the later view lies on top.
  auto back = std::make_shared<kit::Button>(kit::Rect(0, 0, 70, 64));
  back->setImage(kit::Image::named("back"));
  back->setImageEdgeInsets(kit::EdgeInsets{30, 10, 10, 44});
  back->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->backClicked();
  });
  view()->addSubview(back);
  // Centred across the screen with 15 left below it. At 375 by 667 it starts at x 141 and y 625,
  // just inside the strip that the body picture leaves free.
  m_loginBtn = std::make_shared<kit::Button>(kit::Rect((W - 93) / 2, H - 15 - 27, 93, 27));
  m_loginBtn->setImage(kit::Image::named("登录后使用.jpg"));
  m_loginBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->comeInLogin();
  });
  view()->addSubview(m_loginBtn);
  m_registerBtn = std::make_shared<kit::Button>(kit::Rect(W - 60, H - 43, 60, 44));
  m_registerBtn->setTitle("注册");
  m_registerBtn->setTitleColor(kit::Color::rgba(1, 0, 0));
  m_registerBtn->titleLabel()->setFont(kit::Font::system(14));
  m_registerBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->comeInRegister();
  });
  view()->addSubview(m_registerBtn);
}

void TogetherDetailViewController::backClicked() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void TogetherDetailViewController::comeInLogin() {
  if (auto navigation = navigationController()) navigation->pushViewController(std::make_shared<LoginViewController>(), true);
}

// --- The article page ---------------------------------------------------------------------------------------

std::string TogetherWebViewController::articleBase() {
  return HttpConnctionManager::sharedInstance().contentServerAddress() + "/qe_cms2/api/client";
}

// The address is put together once, when the page is made, with the article's id as the "aid"
// parameter; viewDidLoad only loads it.
TogetherWebViewController::TogetherWebViewController(const std::string& articleId)
    : m_url(catalogue::Query(articleBase() + "/h5detailview").add("aid", articleId).str()) {}

void TogetherWebViewController::viewWillAppear(bool animated) {
  TabbarBaseViewController::viewWillAppear(animated);
  showWaitingView();
}

void TogetherWebViewController::viewDidLoad() {
  TabbarBaseViewController::viewDidLoad();
  setTitle(kTitle);
  const kit::Rect screen = kit::Screen::mainBounds();
  m_webView = std::make_shared<kit::WebView>(kit::Rect(0, 64, screen.width(), screen.height() - 64));
  // The delegate is set before the request starts, so the end of the load is reported here and the
  // waiting view can be taken away.
  m_webView->setDelegate(std::static_pointer_cast<kit::WebViewDelegate>(shared_from(this)));
  view()->addSubview(m_webView);
  kit::net::HttpRequest request;
  request.url = m_url;
  m_webView->loadRequest(std::move(request));
}

void TogetherWebViewController::webViewDidFinishLoad(kit::WebView& webView) {
  (void)webView;
  removeAllWaitingView();
}

// A failed load must remove the waiting view just as a finished one does, or it would stay over
// the page; the error itself is not shown.
void TogetherWebViewController::didFailLoadWithError(kit::WebView& webView, const kit::net::Error& error) {
  (void)webView;
  (void)error;
  removeAllWaitingView();
}

}  // namespace hl
