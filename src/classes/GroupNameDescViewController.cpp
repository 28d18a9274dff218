/*
 * Lets the user edit one piece of group text and settles what happens to it on confirmation. Each
 * appearance rebuilds the field from inputStr, so the opener must fill in the public fields before
 * the push. An edit first passes shouldChangeTextInRange; textViewDidChange then strips blanks,
 * cuts to the limit and refreshes the counter. m_showsPlaceholder separates the grey hint from
 * real text, and finish reads it before choosing between a tip, a plain return, the delegate and a
 * request. m_sending blocks a second confirmation until the answer or the failure arrives.
 */
#include "classes/GroupNameDescViewController.h"

#include <algorithm>

#include "app/ChatContactViewController.h"
#include "classes/MyGroupViewController.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "platform/HttpConnctionManager.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

const kit::Color kGroupEditorGrey = kit::Color::white(0.5);

// Drops the ASCII space alone; tabs, line breaks and full-width spaces stay. Working byte by byte
// cannot split a character, since 0x20 does not occur inside a UTF-8 sequence.
std::string groupEditorWithoutBlanks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// Reads the leading digits and stops at the first other character: "20" gives 20, "" gives 0. The
// size check runs before the multiplication, so the result cannot pass 1000009. The value feeds
// the counter; the cut itself goes by limit().
long long groupEditorMax(const std::string& maxNum) {
  long long value = 0;
  for (char c : maxNum) {
    if (c < '0' || c > '9' || value > 100000) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

// A null group is replaced by an empty one, so m_groupInfo can be read without a test.
GroupNameDescViewController::GroupNameDescViewController(std::shared_ptr<GroupInfo> group)
    : SpeRefreshAndLoadViewController(initNoNeedAutoRefresh, kit::TableViewStyle::Plain, false, false, false),
      m_groupInfo(group ? std::move(group) : std::make_shared<GroupInfo>()) {}

GroupNameDescViewController::~GroupNameDescViewController() {
  auto& center = kit::NotificationCenter::defaultCenter();
  center.removeObserver(&m_dissolveObserver);
  center.removeObserver(&m_showsPlaceholder);
}

void GroupNameDescViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  tableView()->setHidden(true);
  view()->setBackgroundColor(kit::Color::whiteColor());
  // Weak, because a strong pointer held by the observation would keep the screen alive, and the
  // destructor that ends the observation would not run.
  std::weak_ptr<GroupNameDescViewController> weak = kit::shared_from(this);
  // The text view's own notification; the observation ends with the screen.
  kit::NotificationCenter::defaultCenter().addObserver(
      &m_showsPlaceholder, kit::TextViewTextDidChangeNotification, [weak](const kit::Notification& n) {
        // The observation is not bound to one sender, so changes in other text views arrive here
        // too and are dropped by comparing the view.
        auto screen = weak.lock();
        if (screen && n.object == screen->m_inputView.get()) screen->textViewEditChanged();
      });
}

void GroupNameDescViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  buildViews();
  std::weak_ptr<GroupNameDescViewController> weak = kit::shared_from(this);
  auto& center = kit::NotificationCenter::defaultCenter();
  center.removeObserver(&m_dissolveObserver);
  center.addObserver(&m_dissolveObserver, groups::kDissolveNotification, [weak](const kit::Notification& n) {
    if (auto screen = weak.lock()) screen->handleDissolve(n.userInfo.is_string() ? n.userInfo.get<std::string>() : "");
  });
}

void GroupNameDescViewController::viewWillDisappear(bool animated) {
  // A covered editor must not react to a dissolve; the next viewWillAppear observes again.
  kit::NotificationCenter::defaultCenter().removeObserver(&m_dissolveObserver);
  SpeRefreshAndLoadViewController::viewWillDisappear(animated);
}

void GroupNameDescViewController::buildViews() {
  const double w = kit::Screen::mainBounds().width();
  setTitle(titleName);
  if (titleLabel()) titleLabel()->setText(titleName);

  m_rightBtn->setFrame(kit::Rect(w - 100, 20, 100, 44));
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setBackgroundColor(kit::Color::clear());
  // The button outlives each rebuild, so old actions are cleared first; otherwise one touch would
  // call finish once per appearance.
  m_rightBtn->removeActions(kit::controlEvent::TouchUpInside);
  m_rightBtn->removeActions(kit::controlEvent::TouchDown);
  std::weak_ptr<GroupNameDescViewController> weak = kit::shared_from(this);
  m_rightBtn->addAction(kit::controlEvent::TouchDown, [weak](kit::Control&) {
    if (auto screen = weak.lock()) screen->finish();
  });
  if (m_finishLabel) m_finishLabel->removeFromSuperview();
  m_finishLabel = std::make_shared<kit::Label>(kit::Rect(0, 0, 85, 44));
  m_finishLabel->setText("完成");
  m_finishLabel->setTextColor(kit::Color::whiteColor());
  m_finishLabel->setTextAlignment(kit::TextAlignment::Right);
  m_finishLabel->setBackgroundColor(kit::Color::clear());
  m_rightBtn->addSubview(m_finishLabel);

  // The previous field takes its counter label with it, since m_numLabel is its subview; the line
  // sits on the screen's view and is removed by itself.
  if (m_inputView) m_inputView->removeFromSuperview();
  if (m_line) m_line->removeFromSuperview();
  m_inputView = std::make_shared<kit::TextView>(kit::Rect(15, 64, w - 30, 110));
  m_inputView->setFont(kit::Font::system(14));
  m_inputView->setBounces(false);
  m_inputView->setBackgroundColor(kit::Color::clear());
  m_inputView->setReturnKeyType(kit::ReturnKeyType::Done);
  m_inputView->setDelegate(std::static_pointer_cast<kit::TextViewDelegate>(kit::shared_from(this)));
  m_inputView->setText(inputStr);
  m_showsPlaceholder = inputStr == kNamePlaceholder || inputStr == kDescPlaceholder;
  m_inputView->setTextColor(m_showsPlaceholder ? kGroupEditorGrey : kit::Color::black());
  view()->addSubview(m_inputView);

  m_numLabel = std::make_shared<kit::Label>(kit::Rect(w - 80, 86, 50, 20));
  m_numLabel->setTextAlignment(kit::TextAlignment::Right);
  m_numLabel->setBackgroundColor(kit::Color::clear());
  m_inputView->addSubview(m_numLabel);
  // The hint is counted like typed text at first: the name hint's 6 characters leave 14 of 20
  // until editing starts.
  showCount(groupEditorMax(maxNum) - static_cast<long long>(kit::text::length(inputStr)));

  m_line = std::make_shared<kit::ImageView>(kit::Rect(15, 174, w - 30, 1));
  m_line->setImage(kit::Image::named("line_2.png"));
  view()->addSubview(m_line);
}

void GroupNameDescViewController::showCount(long long count) { m_numLabel->setText(std::to_string(count)); }

void GroupNameDescViewController::showPlaceholder() {
  // Set before the text, so that textViewEditChanged ignores the hint. The counter is left to the
  // caller.
  m_showsPlaceholder = true;
  m_inputView->setText(placeholder());
  m_inputView->setTextColor(kGroupEditorGrey);
}

// --- Editing ---------------------------------------------------------------------------------------

bool GroupNameDescViewController::textViewShouldBeginEditing(kit::TextView& view) {
  view.setTextColor(kit::Color::black());
  // The first touch clears the hint and puts the counter back to the full number, for example from
  // 14 to 20.
  if (m_showsPlaceholder) {
    m_showsPlaceholder = false;
    view.setText("");
    showCount(groupEditorMax(maxNum));
  }
  return true;
}

void GroupNameDescViewController::textViewDidEndEditing(kit::TextView& view) { view.resignFirstResponder(); }

bool GroupNameDescViewController::shouldChangeTextInRange(kit::TextView& view, kit::TextRange, const std::string& r) {
  if (r == "\n") {
    view.resignFirstResponder();
    return false;
  }
  // What is typed is not written to the console: no typed text goes to a log (D3).
  if (r.empty()) return true;
  // Tests what is already in the field, not what it would become: 15 characters committed onto 10
  // pass here and are cut afterwards. The tip's number comes from maxNum and the check from
  // limit(), so the opener has to keep the two in step.
  if (kit::text::length(view.text()) >= limit()) {
    PubllicMaskViewHelper::showTipViewWith("已达到最大字数" + maxNum + "字", this->view(), 1);
    return false;
  }
  return true;
}

void GroupNameDescViewController::textViewDidChange(kit::TextView& view) {
  const std::string stripped = groupEditorWithoutBlanks(view.text());
  if (stripped != view.text() && !view.hasMarkedText()) view.setText(stripped);
  // A pasted text longer than the limit is cut here as well as by the notification.
  textViewEditChanged();
  const std::size_t length = kit::text::length(view.text());
  showCount(groupEditorMax(maxNum) - static_cast<long long>(length));
  // Reaching the limit exactly is enough: the 20th character of a name brings the tip and ends
  // editing.
  if (length >= limit()) {
    PubllicMaskViewHelper::showTipViewWith("已达到最大字数" + maxNum + "字", this->view(), 1);
    showCount(0);
    view.resignFirstResponder();
  } else if (length == 0 && !view.hasMarkedText()) {
    // Editing ends before the hint returns, so that the next touch passes
    // textViewShouldBeginEditing, which clears it; typing could otherwise run on after the hint.
    view.resignFirstResponder();
    showPlaceholder();
  }
}

void GroupNameDescViewController::textViewEditChanged() {
  if (!m_inputView || m_inputView->hasMarkedText() || m_showsPlaceholder) return;
  if (kit::text::length(m_inputView->text()) > limit()) {
    m_inputView->setText(kit::text::substringTo(m_inputView->text(), limit()));
  }
}

// --- "完成" ---------------------------------------------------------------------------------------

void GroupNameDescViewController::showBelow(const std::string& text, double seconds) {
  // Shows the tip on the screen beneath, because the editor is about to leave. Call it before the
  // pop: it takes the second view from the top, which fits while the editor is the top one. With
  // nothing beneath, the tip is dropped.
  auto navigation = navigationController();
  if (!navigation) return;
  const auto& stack = navigation->viewControllers();
  if (stack.size() < 2) return;
  PubllicMaskViewHelper::showTipViewWith(text, stack[stack.size() - 2]->view(), static_cast<long>(seconds));
}

void GroupNameDescViewController::finish() {
  if (m_sending || !m_inputView) return;
  const bool placeholderStart = inputStr == kNamePlaceholder || inputStr == kDescPlaceholder;
  // A field showing its placeholder again holds nothing; with a placeholder to start
  // with, that is no change.
  const std::string text = m_showsPlaceholder ? (placeholderStart ? inputStr : std::string()) : m_inputView->text();
  if (text.empty()) {
    PubllicMaskViewHelper::showTipViewWith(std::string(kEmptyTip), view(), 2);
    return;
  }
  // An untouched hint also lands here, because text was set to inputStr above, so no request goes
  // out.
  if (text == inputStr) {
    showBelow(kUnchangedTip, 2);
    if (auto navigation = navigationController()) navigation->popViewController(true);
    return;
  }
  // Without an id there is no group to change yet. The editor leaves even if the delegate is gone.
  if (m_groupInfo->groupId.empty()) {
    if (auto listener = delegate.lock()) listener->setGroupNameAndDesc(text, isDesc);
    if (auto navigation = navigationController()) navigation->popViewController(true);
    return;
  }
  sendChange(text);
}

void GroupNameDescViewController::sendChange(const std::string& text) {
  const std::string groupId = m_groupInfo->groupId;
  const bool desc = isDesc;
  kit::Json form = desc ? groups::tempGroupIntroductionModify(groupId, text) : groups::tempGroupModify(groupId, text);
  m_sending = true;
  // The waiting view hides itself after half a second; `m_sending` keeps a second tap
  // from sending the change again while the answer is out.
  showWaitingView();
  // The strong pointer keeps the editor alive until the callbacks are done with it, so they may
  // touch its members even after it was popped.
  auto self = kit::shared_from(this);
  HttpConnctionManager::sharedInstance().commonPostWithDic(
      form,
      [self, groupId, text, desc](const kit::Json& answer) {
        self->m_sending = false;
        self->removeWaitingView();
        // The answer's outcome and its words; the typed text stays out of the log.
        kit::log::info("group ", desc ? "introduction" : "name", " change answer: result ",
                       groups::textOf(answer, "result"), " msg ", groups::textOf(answer, "msg"), " desc ",
                       groups::textOf(answer, "desc"));
        if (!groups::succeeded(answer)) {
          // Refused: the editor stays with the text, the stored name stays as it was.
          PubllicMaskViewHelper::showTipViewWith(groups::msgOrDesc(answer, kRefusedTip), self->view(), 2);
          return;
        }
        if (!desc) {
          ADTIMGroup row;
          row.m_strGroupId = groups::chatIdOf(groupId);
          row.m_strGroupName = text;
          sqliteADO::updateGroupName(row);
        }
        self->showBelow(groups::msgOrDesc(answer, kChangedTip), 2);
        if (auto navigation = self->navigationController()) navigation->popViewController(true);
      },
      [self](const RequestOperationPtr&, const PlatformError&) {
        // Cleared here too, or a failed request would block finish for good; the text stays for
        // another try.
        self->m_sending = false;
        self->removeWaitingView();
        PubllicMaskViewHelper::showTipViewWith(std::string(groups::kRequestFailed), self->view(), 1);
      });
}

void GroupNameDescViewController::handleDissolve(const std::string& text) {
  groups::returnToFirst(
      *this,
      [](const kit::ViewController& screen) {
        return dynamic_cast<const MyGroupViewController*>(&screen) ||
               dynamic_cast<const ChatContactViewController*>(&screen);
      },
      text);
}

}  // namespace hl
