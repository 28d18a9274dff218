#include "app/BaseViewController.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/TableViewCell.h"
#include "ui/LumoImageViewEx.h"
#include "ui/RemindUnDataView.h"

namespace hl {

BaseViewController::BaseViewController() { isRequest = true; }

BaseViewController::~BaseViewController() = default;

void BaseViewController::viewDidLoad() { kit::ViewController::viewDidLoad(); }
void BaseViewController::viewWillAppear(bool animated) { kit::ViewController::viewWillAppear(animated); }
void BaseViewController::viewDidAppear(bool animated) { kit::ViewController::viewDidAppear(animated); }
void BaseViewController::viewWillDisappear(bool animated) { kit::ViewController::viewWillDisappear(animated); }
void BaseViewController::viewDidDisappear(bool animated) { kit::ViewController::viewDidDisappear(animated); }
void BaseViewController::didReceiveMemoryWarning() {
  kit::ViewController::didReceiveMemoryWarning();
  m_delegate.reset();
}
void BaseViewController::setTitle(std::string title) {
  if (m_titleLabel) m_titleLabel->setText(title);
  kit::ViewController::setTitle(std::move(title));
}

void BaseViewController::backBtnToClicked() {}
void BaseViewController::hideBtns() {}
void BaseViewController::showBtns() {}
void BaseViewController::onResetY() {}

void BaseViewController::showWaitingView() {}
void BaseViewController::showWaitNotHideView() {}
void BaseViewController::showWaitingViewWith(double seconds) { (void)seconds; }
void BaseViewController::removeWaitingView() {}
void BaseViewController::removeAllWaitingView() {}
void BaseViewController::showMsg(const std::string& msg) { (void)msg; }
void BaseViewController::showError() {}

kit::Size BaseViewController::getStringheight(const kit::Font& font, const std::string& stringContent) const {
  (void)font;
  (void)stringContent;
  return {};
}

std::shared_ptr<kit::TableView> BaseViewController::mGeneralTableView() { return m_generalTableView; }
std::shared_ptr<LumoImageViewEx> BaseViewController::showLeftViewBtn() { return m_showLeftViewBtn; }
std::shared_ptr<kit::Button> BaseViewController::hiddenKeyboardBtn() { return m_hiddenKeyboardBtn; }
std::shared_ptr<RemindUnDataView> BaseViewController::remindUnDataView() { return m_remindUnDataView; }

int BaseViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return 0;
}
std::shared_ptr<kit::TableViewCell> BaseViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                              const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  return std::make_shared<kit::TableViewCell>();
}

void BaseViewController::textFieldDidBeginEditing(kit::TextField& field) { (void)field; }
void BaseViewController::textFieldDidEndEditing(kit::TextField& field) { (void)field; }

void BaseViewController::popHomeworkDetail(const kit::Notification& notification) { (void)notification; }
void BaseViewController::popNoticeDetail(const kit::Notification& notification) { (void)notification; }
void BaseViewController::PopPAttendanceDetail(const kit::Notification& notification) { (void)notification; }
void BaseViewController::popChat(const kit::Notification& notification) { (void)notification; }
void BaseViewController::parseLatestOneMessageData(const kit::Json& answer) { (void)answer; }

void BaseViewController::forceLogout() {}
void BaseViewController::logoutByOL() {}
void BaseViewController::changeSkin() {}
void BaseViewController::pushLoginViewController() {}
void BaseViewController::lououtWithAction() {}

}  // namespace hl
