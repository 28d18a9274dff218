#include "votes/VoteViewController.h"

#include <algorithm>

#include "kit/foundation/Text.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "ui/NSStringString.h"

namespace hl {

void VoteViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(kit::Color::white(0.95));

  const double width = kit::Screen::mainBounds().width();
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<VoteViewController>(weak.lock()); };
  m_rightBtn->setFrame(kit::Rect(width - 78, 20, 70, 44));
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setTitle(kDoneTitle);
  m_rightBtn->removeActions(kit::controlEvent::TouchUpInside);
  m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control& sender) {
    if (auto vote = self()) vote->doneBtnAction(static_cast<kit::Button&>(sender));
  });
  m_doneBtn = m_rightBtn;

  m_addOptionBtn = std::make_shared<kit::Button>(kit::Rect(10, 0, width - 20, 40), kit::ButtonType::Custom);
  m_addOptionBtn->setTitle(kAddTitle);
  m_addOptionBtn->setTitleColor(kit::Color::rgb255(0x2E, 0x8B, 0xE6));
  m_addOptionBtn->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
    if (auto vote = self()) vote->addOptionBtnAction();
  });
  view()->addSubview(m_addOptionBtn);
  layoutOptions();
}

void VoteViewController::setVoteOptionsArr(std::vector<std::string> options) {
  if (options.size() > kMaxOptions) options.resize(kMaxOptions);
  m_options = std::move(options);
  if (isViewLoaded()) layoutOptions();
}

std::string VoteViewController::optionLetter(std::size_t index) {
  return std::string(1, static_cast<char>('A' + std::min<std::size_t>(index, kMaxOptions - 1)));
}

// --- Editing ------------------------------------------------------------------------------

void VoteViewController::addOptionBtnAction() {
  collectTexts();
  if (m_options.size() >= kMaxOptions) return;
  m_options.emplace_back();
  layoutOptions();
}

void VoteViewController::deleteOptionBtnAction(std::size_t index) {
  collectTexts();
  if (index >= m_options.size()) return;
  m_options.erase(m_options.begin() + static_cast<std::ptrdiff_t>(index));
  layoutOptions();
}

void VoteViewController::textFieldDidEndEditing(kit::TextField& field) {
  BaseViewController::textFieldDidEndEditing(field);
  collectTexts();
}

void VoteViewController::doneBtnAction(kit::Button& sender) {
  collectTexts();
  kit::Json options = kit::Json::array();
  for (std::size_t i = 0; i < m_options.size(); ++i) {
    const std::string& text = m_options[i];
    if (string::removeBlankSpace(text).empty()) {
      showMsg(kEmptyOptionTip);
      return;
    }
    if (kit::text::length(text) >= 10) {
      showMsg(kLongOptionTip);
      return;
    }
    options.push_back(kit::Json{{"content", text}, {"id", optionLetter(i)}});
  }
  if (options.size() < 2) {
    showMsg(kTooFewTip);
    return;
  }
  auto keepAlive = shared_from_this();
  if (auto target = delegate.lock()) target->doneBtnActionVoteViewControllerDelegate(sender, options, m_options);
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// --- Layout -------------------------------------------------------------------------------

void VoteViewController::collectTexts() {
  for (std::size_t i = 0; i < m_fields.size() && i < m_options.size(); ++i) m_options[i] = m_fields[i]->text();
}

void VoteViewController::layoutOptions() {
  for (auto& row : m_rowViews) row->removeFromSuperview();
  m_rowViews.clear();
  m_fields.clear();
  const double width = kit::Screen::mainBounds().width();
  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  double y = kBarHeight + 10;
  for (std::size_t i = 0; i < m_options.size(); ++i, y += kRowHeight) {
    auto row = std::make_shared<kit::View>(kit::Rect(0, y, width, kRowHeight - 4));
    row->setBackgroundColor(kit::Color::whiteColor());
    auto field = std::make_shared<kit::TextField>(kit::Rect(10, 2, width - 70, kRowHeight - 8));
    field->setPlaceholder("选项" + optionLetter(i));
    field->setText(m_options[i]);
    field->setDelegate(std::dynamic_pointer_cast<kit::TextFieldDelegate>(shared_from_this()));
    row->addSubview(field);
    auto remove = std::make_shared<kit::Button>(kit::Rect(width - 55, 2, 45, kRowHeight - 8), kit::ButtonType::Custom);
    remove->setTitle("删除");
    remove->setTitleColor(kit::Color::rgb255(0xE6, 0x4B, 0x3C));
    remove->addAction(kit::controlEvent::TouchUpInside, [weak, i](kit::Control&) {
      if (auto vote = std::static_pointer_cast<VoteViewController>(weak.lock())) vote->deleteOptionBtnAction(i);
    });
    row->addSubview(remove);
    view()->addSubview(row);
    m_rowViews.push_back(row);
    m_fields.push_back(field);
  }
  if (m_addOptionBtn) {
    m_addOptionBtn->setFrame(kit::Rect(10, y + 6, width - 20, 40));
    m_addOptionBtn->setHidden(m_options.size() >= kMaxOptions);
  }
}

}  // namespace hl
