/*
 * Fills two table pages from fixed rows and draws their cells. Each controller builds its table in
 * viewDidLoad and becomes its data source and delegate; the table then asks it for counts, heights
 * and cells. The two cell types handle reuse differently: NewApplicationTableViewCell clears its
 * content and rebuilds it at each newItem, while MyCourseTableViewCell keeps its views and
 * replaces their texts and colour. The application object passes from page to cell in newItem, and
 * a tap on the download button reads the id from that object.
 */
#include "appcentre/NewApplicationViewController.h"

#include "appcentre/InternalApplicationDetailViewController.h"
#include "kit/foundation/Config.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Application.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// Both pages use this one id; the dynamic cast on a dequeued cell decides whether it is of the
// page's own type.
constexpr const char* kNewApplicationCellId = "cell";

// A string that gives no colour falls back to black, so callers need no check of their own.
kit::Color newApplicationColor(const char* hex) {
  return Expanded::colorWithHexString(hex).value_or(kit::Color::black());
}

// Looks the key up with find because the row is const and may lack it; a missing key reads as
// empty text, just like an empty value.
std::string newApplicationValue(const AppCentreDemoRow& row, const char* key) {
  auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}

// The callers may ignore the returned label, since it is already a subview of content. A null hex
// leaves the label's own text colour in place.
std::shared_ptr<kit::Label> newApplicationLabel(kit::View& content, const kit::Rect& frame, double size,
                                                const char* hex, const std::string& text) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setFont(kit::Font::system(size));
  if (hex) label->setTextColor(newApplicationColor(hex));
  label->setText(text);
  content.addSubview(label);
  return label;
}

// The row's content text (the introduction, a friend's state, the description): any
// number of lines, wrapped at words, within its frame.
std::shared_ptr<kit::Label> newApplicationContentLabel(kit::View& content, const kit::Rect& frame, double size,
                                                       const char* hex, const std::string& text) {
  auto label = newApplicationLabel(content, frame, size, hex, text);
  label->setNumberOfLines(0);
  label->setLineBreakMode(kit::LineBreak::WordWrap);
  return label;
}

}  // namespace

// --- The new application's row ------------------------------------------------------------------

NewApplicationTableViewCell::NewApplicationTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// The section alone picks the layout: 0 the application, 1 the friends, any other the description.
// dto may be null; its texts and logo are then empty. Frames follow the screen's width, not the
// cell's, and stay as they are until the next call.
void NewApplicationTableViewCell::newItem(const kit::IndexPath& indexPath, const AppCentreDemoRow& row,
                                          const std::shared_ptr<InternalApplicationDTO>& dto) {
  internalAppDto = dto;
  const double w = kit::Screen::mainBounds().width();
  // The subviews are walked as a copy, because each removal takes a view out of the list being
  // read.
  auto content = contentView();
  // A reused cell is drawn afresh for its section.
  for (const auto& old : std::vector<std::shared_ptr<kit::View>>(content->subviews())) old->removeFromSuperview();
  // Only section 0 makes a button, so a cell reused for another section must not hold on to its
  // old one.
  downloadBtn.reset();
  const std::string logo = dto ? dto->appLogo.value_or("") : "";
  switch (indexPath.section) {
    case 0: {
      auto image = std::make_shared<LumoImageView>(kit::Rect(10, 20, 70, 70));
      image->setImageURL(logo);
      content->addSubview(image);
      downloadBtn = std::make_shared<kit::Button>(kit::Rect(w - 84, 30, 75, 30), kit::ButtonType::Custom);
      downloadBtn->setTitle("下载应用");
      downloadBtn->titleLabel()->setFont(kit::Font::system(13));
      downloadBtn->setBackgroundColor(newApplicationColor("#ff7902"));
      // The cell holds the button and the button holds this action, so a strong capture would make
      // a cycle that keeps the cell alive. The weak pointer is locked at the tap; if the cell is
      // gone, nothing happens.
      std::weak_ptr<kit::View> weak = weak_from_this();
      downloadBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
        if (auto cell = std::dynamic_pointer_cast<NewApplicationTableViewCell>(weak.lock())) cell->downloadBtnAction();
      });
      content->addSubview(downloadBtn);
      // The name ends 10 points before the button: with w = 320 the button starts at 236, so the
      // name runs from 90 to 226, a width of 136.
      const double nameX = 90;
      newApplicationLabel(*content, kit::Rect(nameX, 22, (w - 84 - 10) - nameX, 20), 16, nullptr,
                          dto ? dto->appName.value_or("") : "");
      newApplicationLabel(*content, kit::Rect(nameX, 47, 100, 20), 12, nullptr, newApplicationValue(row, "cellSize"));
      newApplicationContentLabel(*content, kit::Rect(nameX, 77, 200, 20), 12, nullptr,
                                 dto ? dto->appIntroduce.value_or("") : "");
      break;
    }
    case 1: {
      // The row names the friends' picture.
      const std::string pictureName = newApplicationValue(row, "cellImage");
      // Both entries show the same row's values and differ only in x. With w = 320 the pictures
      // start at 10 and 160, and their texts 58 further on, at 68 and 218.
      for (int entry = 0; entry < 2; ++entry) {
        const double x = entry == 0 ? 10 : w / 2;
        auto picture = std::make_shared<kit::ImageView>(kit::Rect(x, 16, 50, 50));
        picture->setImage(kit::Image::named(pictureName));
        content->addSubview(picture);
        newApplicationLabel(*content, kit::Rect(x + 58, 20, 95, 20), 14, "#a3a3a3", newApplicationValue(row, "cellName"));
        newApplicationContentLabel(*content, kit::Rect(x + 58, 45, 50, 20), 12, "#a3a3a3",
                                   newApplicationValue(row, "cellContent"));
      }
      break;
    }
    default: {
      // The one logo is drawn four times, 65 wide with gaps of 12: x takes 10, 87, 164 and 241, so
      // the last copy ends at 306 whatever the screen's width.
      double x = 10;
      for (int copy = 0; copy < 4; ++copy) {
        auto image = std::make_shared<LumoImageView>(kit::Rect(x, 13, 65, 65));
        image->setImageURL(logo);
        content->addSubview(image);
        x += 65 + 12;
      }
      newApplicationContentLabel(*content, kit::Rect(20, 88, w - 40, 150), 14, "#676767",
                                 newApplicationValue(row, "cellContent"));
      break;
    }
  }
}

// All three settings are needed; the empty result stands for "no store", which downloadBtnAction
// tests. An empty appId is not refused here.
std::string NewApplicationTableViewCell::storeLink(const std::string& appId) {
  const kit::Config& config = kit::Config::shared();
  const std::string scheme = config.string("appcentre.storeScheme");
  const std::string host = config.string("appcentre.storeHost");
  std::string path = config.string("appcentre.storePath");
  if (scheme.empty() || host.empty() || path.empty()) return {};
  // Only the first "%@" is filled. A path without one is used unchanged, and the link then carries
  // no id. The position stays valid because path is not touched before the replace.
  const auto slot = path.find("%@");
  // The id is a value of the link's query: escaped like a token.
  const std::string id = InternalApplicationDetailViewController::encodeAppToken(appId);
  if (slot != std::string::npos) path.replace(slot, 2, id);
  return scheme + "://" + host + path;
}

// Works on the application given to the last newItem. Without one, or when it has no appId, the
// link is built from an empty id.
void NewApplicationTableViewCell::downloadBtnAction() {
  // The store has a scheme of its own ("appcentre.storeScheme"), kept apart from the
  // launchers' allow-list: the link is built from the settings alone, so opening it
  // lets no launcher address through.
  const std::string link = storeLink(internalAppDto ? internalAppDto->appId.value_or("") : "");
  // The empty test comes first, so openURL is only called with a built link. The warning tells the
  // two failures apart: no store set, or the scheme of a link that did not open. The id stays out
  // of the log.
  if (link.empty() || !kit::Application::shared().openURL(link)) {
    kit::log::warning("appcentre: the store link is not opened: ",
                      link.empty() ? std::string("no store is set") : kit::Config::shared().string("appcentre.storeScheme"));
  }
}

// --- The new application's page -----------------------------------------------------------------

NewApplicationViewController::~NewApplicationViewController() {
  // The table is null when viewDidLoad never ran. Another holder may keep it alive after the page,
  // so its links back are cleared here.
  if (applicationTableViewNew) {
    applicationTableViewNew->setDelegate({});
    applicationTableViewNew->setDataSource({});
  }
}

// The outer index is the table's section, so the order must match the switch in newItem and the
// heights in heightForRowAtIndexPath. The list is filled once and not changed afterwards, so the
// returned reference holds as long as the page does.
const std::vector<std::vector<AppCentreDemoRow>>& NewApplicationViewController::applicationArrNew() {
  if (m_rows.empty()) {
    m_rows = {
        {{{"appImage", "ellipse-2"}, {"cellName", "口算练习"}, {"cellSize", "12.7Mb"}, {"cellContent", "每天十分钟，口算更轻松"}}},
        {{{"cellImage", "ellipse-2"}, {"cellName", "王小明 1小时前"}, {"cellContent", "正在使用"}}},
        {{{"cellImage", "ellipse-2"},
          {"cellContent", "口算练习按年级编排每日练习，自动批改并记录用时和正确率，"
                          "错题汇成错题本，家长可以随时查看孩子的进步。"}}},
    };
  }
  return m_rows;
}

void NewApplicationViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kPageTitle);
  // The table starts below the bar and is shorter by the same amount, so its bottom edge meets the
  // screen's.
  const kit::Rect screen = kit::Screen::mainBounds();
  applicationTableViewNew = std::make_shared<kit::TableView>(
      kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight), kit::TableViewStyle::Plain);
  // shared_from_this needs the page to be owned by a shared_ptr before its view loads, which also
  // rules out doing this in a constructor.
  auto me = std::static_pointer_cast<NewApplicationViewController>(shared_from_this());
  applicationTableViewNew->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(me));
  applicationTableViewNew->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(me));
  view()->addSubview(applicationTableViewNew);
}

int NewApplicationViewController::numberOfSectionsInTableView(kit::TableView&) {
  return static_cast<int>(applicationArrNew().size());
}

int NewApplicationViewController::numberOfRowsInSection(kit::TableView&, int section) {
  // A section outside the list, negative or too large, answers 0 rows instead of reading past the
  // end.
  const auto& rows = applicationArrNew();
  return section >= 0 && static_cast<std::size_t>(section) < rows.size()
             ? static_cast<int>(rows[static_cast<std::size_t>(section)].size())
             : 0;
}

std::shared_ptr<kit::TableViewCell> NewApplicationViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  // The cast gives null both when no cell was waiting and when the cell is of another type; either
  // way a new one is made under the same id.
  auto cell = std::dynamic_pointer_cast<NewApplicationTableViewCell>(table.dequeueReusableCell(kNewApplicationCellId));
  if (!cell) cell = std::make_shared<NewApplicationTableViewCell>(kNewApplicationCellId);
  cell->setSelectionStyle(kit::CellSelectionStyle::None);
  // Neither index is checked here: both rely on the table staying within the counts answered
  // above.
  const auto& section = applicationArrNew()[static_cast<std::size_t>(indexPath.section)];
  cell->newItem(indexPath, section[static_cast<std::size_t>(indexPath.row)], internalAppDto);
  return cell;
}

double NewApplicationViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& indexPath) {
  static constexpr double kHeights[] = {110, 85, 220};
  // The section is clamped to the three heights: -1 becomes 0 and gives 110, 5 becomes 2 and gives
  // 220.
  return kHeights[std::min<std::size_t>(static_cast<std::size_t>(std::max(0, indexPath.section)), 2)];
}

double NewApplicationViewController::heightForHeaderInSection(kit::TableView&, int section) {
  // 30 is also the height of the band made in viewForHeaderInSection, so the two must change
  // together. Section 0 has no band and takes almost no room.
  return section == 0 ? 0.1 : 30;
}

// Sections 1 and 2 differ only in the left title. The text on the right is placed from the right
// edge: with w = 320 it starts at 180.
std::shared_ptr<kit::View> NewApplicationViewController::viewForHeaderInSection(kit::TableView&, int section) {
  if (section == 0) return nullptr;
  const double w = kit::Screen::mainBounds().width();
  auto band = std::make_shared<kit::View>(kit::Rect(0, 0, w, 30));
  band->setBackgroundColor(newApplicationColor("#f0eff4"));
  newApplicationLabel(*band, kit::Rect(10, 7, 100, 20), 16, "#99989c", section == 1 ? "好友动态" : "详细介绍");
  newApplicationLabel(*band, kit::Rect(w - 140, 7, 150, 20), 14, "#616062", "有20个好友正在使用");
  return band;
}

// --- The courses --------------------------------------------------------------------------------

MyCourseTableViewCell::MyCourseTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

// The label is made and added at the first call, and later calls return the same one, so a reused
// cell gathers no extra views. courseTime and conditionBtn work the same way.
std::shared_ptr<kit::Label> MyCourseTableViewCell::courseName() {
  if (!m_courseName) {
    m_courseName = std::make_shared<kit::Label>(kit::Rect(85, 13, 150, 14));
    m_courseName->setFont(kit::Font::system(14));
    m_courseName->setTextColor(kit::Color::black());
    contentView()->addSubview(m_courseName);
  }
  return m_courseName;
}

std::shared_ptr<kit::Label> MyCourseTableViewCell::courseTime() {
  if (!m_courseTime) {
    // The top is the name's top, its height and a gap of 10: 13 + 14 + 10 = 37.
    m_courseTime = std::make_shared<kit::Label>(kit::Rect(85, 13 + 14 + 10, 100, 20));
    m_courseTime->setFont(kit::Font::system(12));
    m_courseTime->setTextColor(kit::Color::white(2.0 / 3.0));
    contentView()->addSubview(m_courseTime);
  }
  return m_courseTime;
}

std::shared_ptr<kit::Button> MyCourseTableViewCell::conditionBtn() {
  if (!m_conditionBtn) {
    // Starts nothing.
    m_conditionBtn = std::make_shared<kit::Button>(kit::Rect(234, 40, 41, 32), kit::ButtonType::Custom);
    m_conditionBtn->titleLabel()->setFont(kit::Font::system(10));
    contentView()->addSubview(m_conditionBtn);
  }
  return m_conditionBtn;
}

// Sets each text and the colour on every call, so nothing of a reused cell's former row remains; a
// key the row lacks clears its text.
void MyCourseTableViewCell::courseItem(const kit::IndexPath& indexPath, const AppCentreDemoRow& row) {
  courseName()->setText(newApplicationValue(row, "cellName"));
  courseTime()->setText(newApplicationValue(row, "cellContent"));
  conditionBtn()->setTitle(newApplicationValue(row, "condition"));
  // The colour follows the section, not the row's "condition": yellow in section 0, green in the
  // other.
  conditionBtn()->setBackgroundColor(indexPath.section == 0 ? kit::Color::rgba(1, 1, 0) : kit::Color::rgba(0, 1, 0));
}

MyCoruseViewController::~MyCoruseViewController() {
  // As on the other page, the table may never have been made, or may outlive its controller.
  if (myCourseTableView) {
    myCourseTableView->setDelegate({});
    myCourseTableView->setDataSource({});
  }
}

const std::vector<AppCentreDemoRow>& MyCoruseViewController::courseArr() {
  if (m_courses.empty()) {
    m_courses = {
        {{"cellName", "小学语文 第二课"}, {"cellContent", "时长 34:45"}, {"condition", "继续观看"}},
        {{"cellName", "小学语文 一年级"}, {"cellContent", "共 34课时"}, {"condition", "继续观看"}},
        {{"cellName", "小学语文 第一课"}, {"cellContent", "时长 34:45"}, {"condition", "已看完"}},
    };
  }
  return m_courses;
}

void MyCoruseViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kPageTitle);
  const kit::Rect screen = kit::Screen::mainBounds();
  myCourseTableView = std::make_shared<kit::TableView>(
      kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight), kit::TableViewStyle::Plain);
  myCourseTableView->setBackgroundColor(kit::Color::whiteColor());
  // Here too the page must already be owned by a shared_ptr.
  auto me = std::static_pointer_cast<MyCoruseViewController>(shared_from_this());
  myCourseTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(me));
  myCourseTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(me));
  view()->addSubview(myCourseTableView);
}

int MyCoruseViewController::numberOfSectionsInTableView(kit::TableView&) { return 2; }

// The section is ignored: both sections show the whole list, so the table has 2 × 3 = 6 rows.
int MyCoruseViewController::numberOfRowsInSection(kit::TableView&, int) {
  return static_cast<int>(courseArr().size());
}

std::shared_ptr<kit::TableViewCell> MyCoruseViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                 const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<MyCourseTableViewCell>(table.dequeueReusableCell(kNewApplicationCellId));
  if (!cell) cell = std::make_shared<MyCourseTableViewCell>(kNewApplicationCellId);
  // The row index alone selects the course; the section reaches the cell through indexPath and
  // changes only the button's colour.
  cell->courseItem(indexPath, courseArr()[static_cast<std::size_t>(indexPath.row)]);
  return cell;
}

double MyCoruseViewController::heightForHeaderInSection(kit::TableView&, int) { return kHeaderHeight; }

std::string MyCoruseViewController::titleForHeaderInSection(kit::TableView&, int section) {
  return section == 0 ? "正在学习的课程" : "已经学完的课程";
}

}  // namespace hl
