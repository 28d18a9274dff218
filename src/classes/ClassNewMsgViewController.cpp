/*
 * Lists the applications waiting in one group and settles each through an alert. requestData fills
 * m_applications, the table methods read it by row, and a tapped row opens an alert whose answer
 * goes to the server through dealWith; a success there loads the list anew. Only a successful
 * answer replaces the list, so after a failed load the old rows stay. The cells read the JSON
 * directly and show a missing field as empty text.
 */
#include "classes/ClassNewMsgViewController.h"

#include "kit/ui/AlertView.h"
#include "platform/DataBaseModel.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "ui/LumoImageView.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

constexpr const char* kNewMsgCellIdentifier = "spe";

// The look shared by the labels of both cell types: black, left-aligned, on a clear ground. A cell
// that wants another colour sets it afterwards.
std::shared_ptr<kit::Label> newMsgLabel(const kit::Rect& frame, double size) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setFont(kit::Font::system(size));
  label->setTextColor(kit::Color::black());
  label->setTextAlignment(kit::TextAlignment::Left);
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

// The text under `key` of the dictionary under `outer`, or "".
std::string newMsgInner(const kit::Json& application, const char* outer, const char* key) {
  // Looks one level down without assuming that the outer dictionary exists. With "creater" and
  // "nickName", {"creater":{"nickName":"N"}} gives "N", while an application without "creater"
  // gives "".
  if (!application.is_object()) return {};
  auto it = application.find(outer);
  if (it == application.end()) return {};
  return DictStringForKey(*it, key).value_or(std::string());
}

}  // namespace

// --- The row -------------------------------------------------------------------------------------

NewMsgtTableViewCell::NewMsgtTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  setSelectionStyle(kit::CellSelectionStyle::None);
  // Two lines, one from 5 to 25 points and the other from 30 to 50.
  m_desc = newMsgLabel(kit::Rect(20, 5, 280, 20), 14);
  contentView()->addSubview(m_desc);
  m_name = newMsgLabel(kit::Rect(20, 30, 200, 20), 14);
  contentView()->addSubview(m_name);
}

// Both labels are set every time, to "" if need be, so a reused cell keeps nothing of its former
// row.
void NewMsgtTableViewCell::setCellData(const kit::Json& application) {
  m_desc->setText(DictStringForKey(application, "clazzName").value_or(""));
  m_name->setText(newMsgInner(application, "creater", "nickName"));
}

// --- The screen -------------------------------------------------------------------------------------

ClassNewMsgViewController::ClassNewMsgViewController(ADTIMGroup group)
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Plain, true, false, false), m_classGroup(std::move(group)) {}

void ClassNewMsgViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  setTitle(kTitle);
  titleLabel()->setTextColor(kit::Color::black());
  view()->setBackgroundColor(kit::Color::rgb255(248, 248, 240));
  auto self = shared_from(this);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
}

void ClassNewMsgViewController::requestData(bool isRefresh) {
  (void)isRefresh;
  // Each answer brings the whole list and replaces the old one, so isRefresh makes no difference.
  // The callbacks hold the screen until the request ends, and each outcome finishes with
  // reloadDeals.
  auto self = shared_from(this);
  HttpConnctionManager::sharedInstance().getAllWillDealMsg(
      m_classGroup.m_strGroupId,
      [self](const kit::Json& answer) {
        if (!envelope::retSucceeded(answer)) {
          self->showTip(envelope::msg(answer));
          self->reloadDeals();
          return;
        }
        // The pointer leads into the answer, so the array is copied into m_applications before the
        // callback returns. An answer without an array counts as an empty list and shows kNoneTip.
        const kit::Json* data = DictArrayForKey(answer, "data");
        self->m_applications = data ? *data : kit::Json::array();
        if (self->m_applications.empty()) self->showTip(kNoneTip);
        self->reloadDeals();
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        // A failed fetch of applications says so, not that a comment failed.
        self->showTip(kLoadFailedTip);
        self->reloadDeals();
      });
}

int ClassNewMsgViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return static_cast<int>(m_applications.size());
}

std::shared_ptr<kit::TableViewCell> ClassNewMsgViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                                    const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<NewMsgtTableViewCell>(table.dequeueReusableCell(kNewMsgCellIdentifier));
  if (!cell) cell = std::make_shared<NewMsgtTableViewCell>(kNewMsgCellIdentifier);
  const auto row = static_cast<std::size_t>(indexPath.row);
  // A row beyond the list gets an empty object and so a blank cell, rather than an index out of
  // range.
  cell->setCellData(row < m_applications.size() ? m_applications[row] : kit::Json::object());
  return cell;
}

double ClassNewMsgViewController::heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  return kRowHeight;
}

void ClassNewMsgViewController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) {
  (void)table;
  // As an unsigned number a negative row becomes huge, so the single test below catches both ends.
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= m_applications.size()) return;
  auto alert = std::make_shared<kit::AlertView>(kAlertTitle, "", std::weak_ptr<kit::AlertViewDelegate>(), "取消",
                                                std::vector<std::string>{"同意", "拒绝"});
  // The alert may still be open when the screen is gone; its answer is then dropped.
  std::weak_ptr<ClassNewMsgViewController> weak = shared_from(this);
  alert->setCompletion([weak, row](kit::AlertView&, int index) {
    if (auto screen = weak.lock()) screen->alertViewClickedButtonAtIndex(row, index);
  });
  alert->show();
}

void ClassNewMsgViewController::alertViewClickedButtonAtIndex(std::size_t row, int buttonIndex) {
  // Button 1 accepts and button 2 refuses; any other index, such as that of the cancel button,
  // does nothing. The row is tested again because the list may have become shorter while the alert
  // was open.
  if ((buttonIndex != 1 && buttonIndex != 2) || row >= m_applications.size()) return;
  const std::string childId = newMsgInner(m_applications[row], "myChild", "childid");
  auto self = shared_from(this);
  // The second argument is the decision: true for button 1, false for button 2.
  HttpConnctionManager::sharedInstance().dealWith(
      childId, buttonIndex == 1, m_classGroup.m_strGroupId,
      [self](const kit::Json& answer) {
        // A refused request leaves the list alone. Only a success asks for it again, so the rows
        // shown follow the server's list and are not edited here.
        if (!envelope::retSucceeded(answer)) {
          self->showTip(envelope::msg(answer));
          return;
        }
        self->showTip(kDoneTip);
        self->requestData(true);
      },
      [self](const RequestOperationPtr&, const PlatformError&) { self->showTip(kDealFailedTip); });
}

void ClassNewMsgViewController::showTip(const std::string& text) {
  PubllicMaskViewHelper::showTipViewWith(text, view(), 1);
}

// --- The approval row -----------------------------------------------------------------------------------

ApproveTableViewCell::ApproveTableViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  // setCurrentData casts m_picture back to LumoImageView without a check, so the view made here
  // must stay of that type.
  auto picture = std::make_shared<LumoImageView>(kit::Rect(10, 10, 40, 40));
  // Half of the 40-point side, which makes the picture a circle once it is clipped.
  picture->setCornerRadius(20);
  picture->setClipsToBounds(true);
  m_picture = picture;
  contentView()->addSubview(m_picture);
  m_userName = newMsgLabel(kit::Rect(60, 10, 180, 20), 11);
  contentView()->addSubview(m_userName);
  m_reason = newMsgLabel(kit::Rect(60, 30, 180, 20), 11);
  contentView()->addSubview(m_reason);
  // Starts at 250, to the right of the two text labels, which end at 240, and is centred on the
  // picture's height: both have their middle at 30.
  m_deal = newMsgLabel(kit::Rect(250, 20, 50, 20), 14);
  m_deal->setText("处理");
  m_deal->setTextColor(kit::Color::rgb255(0, 160, 0));
  contentView()->addSubview(m_deal);
}

void ApproveTableViewCell::setCurrentData(const kit::Json& application) {
  // The avatar is joined to the server's address as it stands, with no separator added. Without an
  // avatar the address is the server's alone.
  m_pictureAddress = HttpConnctionManager::sharedInstance().classServerAddress() +
                     DictStringForKey(application, "avatar").value_or("");
  std::static_pointer_cast<LumoImageView>(m_picture)->setImageForAllSDK(m_pictureAddress,
                                                                         kit::Image::named("default_ava_group"));
  m_userName->setText(DictStringForKey(application, "userName").value_or(""));
  m_reason->setText(DictStringForKey(application, "applyReason").value_or(""));
}

}  // namespace hl
