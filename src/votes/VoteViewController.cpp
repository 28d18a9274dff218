/*
 * Lets the user edit a short list of vote options, drawn as text fields joined by numbered discs,
 * and hands the result to a delegate. The controller's m_options is the one list that counts: rows
 * are filled from it, a field writes its text back when editing ends, and adding or deleting
 * changes it and then reloads the table. Cells keep their index path and pass events up through a
 * weak delegate. An edit has to end before doneBtnAction reads the list. The controller must be
 * owned by a shared_ptr before its view loads.
 */
#include "votes/VoteViewController.h"

#include <algorithm>

#include "kit/ui/Device.h"
#include "kit/foundation/Text.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "ui/NSStringString.h"
#include "ui/UIColorExpanded.h"

namespace hl {

namespace {

kit::Color voteLineColor() {
  return Expanded::colorWithHexString(VoteViewController::kLineColor).value_or(kit::Color::white(0.74));
}

// The field's width beside the disc: full, or shortened for the delete button.
double voteFieldWidth(bool withDelete) {
  // The disc ends at 20 + 25 = 45 and the field starts 15 further on, at 60. On a screen 320 wide
  // the full field is 320 - 45 - 37 = 238 and ends at 298; the short one is 198 and ends at 258,
  // which leaves room for the delete button at 268.
  const double discRight = VoteTableViewCell::kDiscX + VoteTableViewCell::kDiscSize;
  return kit::Screen::mainBounds().width() - discRight - (withDelete ? 77 : 37);
}

}  // namespace

// --- The option row ---------------------------------------------------------------------------

VoteTableViewCell::VoteTableViewCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {}

// A factory, because the recognisers need a weak pointer to the cell and that exists only once a
// shared_ptr owns it. A cell built directly has no swipes.
std::shared_ptr<VoteTableViewCell> VoteTableViewCell::initWithStyle(kit::TableViewCellStyle style,
                                                                    std::string reuseIdentifier) {
  auto cell = std::make_shared<VoteTableViewCell>(style, std::move(reuseIdentifier));
  std::weak_ptr<VoteTableViewCell> weak = cell;
  for (unsigned direction : {kit::swipe::Left, kit::swipe::Right}) {
    // Each recogniser captures its own direction, which tells swipeGesAction which one fired. The
    // pointer is weak so that the cell and its recogniser do not keep each other alive.
    auto swipe = std::make_shared<kit::SwipeGestureRecognizer>([weak, direction](kit::GestureRecognizer&) {
      if (auto self = weak.lock()) self->swipeGesAction(direction);
    });
    swipe->setDirection(direction);
    swipe->setNumberOfTouchesRequired(1);
    cell->addGestureRecognizer(swipe);
  }
  return cell;
}

// The disc joins the content view when it is first asked for; later calls return the same view.
// The other getters work the same way, so a reused cell never gains a second copy.
std::shared_ptr<kit::ImageView> VoteTableViewCell::voteOptionNumberImage() {
  if (!m_numberImage) {
    m_numberImage = std::make_shared<kit::ImageView>(kit::Rect(kDiscX, kDiscY, kDiscSize, kDiscSize));
    m_numberImage->setImage(kit::Image::named("Vote_Number_Imge"));
    contentView()->addSubview(m_numberImage);
  }
  return m_numberImage;
}

std::shared_ptr<kit::Label> VoteTableViewCell::voteOptionNumberLabel() {
  if (!m_numberLabel) {
    m_numberLabel = std::make_shared<kit::Label>(kit::Rect(0, 0, kDiscSize, kDiscSize));
    m_numberLabel->setTextAlignment(kit::TextAlignment::Center);
    m_numberLabel->setFont(kit::Font::system(14));
    m_numberLabel->setBackgroundColor(kit::Color::clear());
    m_numberLabel->setTextColor(kit::Color::whiteColor());
    voteOptionNumberImage()->addSubview(m_numberLabel);
  }
  return m_numberLabel;
}

// The cell becomes the field's delegate through a shared pointer to itself, so this getter must
// not run before a shared_ptr owns the cell, for example from the constructor.
std::shared_ptr<kit::TextField> VoteTableViewCell::optionContent() {
  if (!m_optionContent) {
    m_optionContent = std::make_shared<kit::TextField>();
    m_optionContent->setBorderStyle(kit::TextBorderStyle::RoundedRect);
    m_optionContent->setFont(kit::Font::named("Hiragino Sans GB W3", 20));
    m_optionContent->setTextColor(kit::Color::black());
    m_optionContent->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(kit::shared_from(this)));
    contentView()->addSubview(m_optionContent);
  }
  return m_optionContent;
}

std::shared_ptr<kit::ImageView> VoteTableViewCell::lineOne() {
  if (!m_lineOne) {
    m_lineOne = std::make_shared<kit::ImageView>();
    m_lineOne->setBackgroundColor(voteLineColor());
    contentView()->addSubview(m_lineOne);
  }
  return m_lineOne;
}

std::shared_ptr<kit::ImageView> VoteTableViewCell::lineTwo() {
  if (!m_lineTwo) {
    m_lineTwo = std::make_shared<kit::ImageView>();
    m_lineTwo->setBackgroundColor(voteLineColor());
    contentView()->addSubview(m_lineTwo);
  }
  return m_lineTwo;
}

std::shared_ptr<kit::Button> VoteTableViewCell::deleteOptionBtn() {
  if (!m_deleteOptionBtn) {
    m_deleteOptionBtn = std::make_shared<kit::Button>(kit::ButtonType::Custom);
    m_deleteOptionBtn->setImage(kit::Image::named("Vote_Delete_Option"));
    m_deleteOptionBtn->setAccessibilityLabel("删除选项");
    m_deleteOptionBtn->setHidden(true);
    std::weak_ptr<kit::View> weak = weak_from_this();
    m_deleteOptionBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = std::static_pointer_cast<VoteTableViewCell>(weak.lock())) {
        self->deleteOptionBtnAction(static_cast<kit::Button&>(sender));
      }
    });
    contentView()->addSubview(m_deleteOptionBtn);
  }
  return m_deleteOptionBtn;
}

// Sets the whole row again on each call, because the table hands back cells that showed another
// row, possibly with the field shortened and the delete button out.
void VoteTableViewCell::creatVoteOptionItem(const kit::IndexPath& path, const std::vector<std::string>& voteOptions) {
  indexPath = path;
  const int row = path.row;
  deleteOptionBtn()->setHidden(true);
  // The controller finds the option to delete by this tag. After a deletion the reload comes
  // through here again and gives the rows shown their new numbers.
  deleteOptionBtn()->setTag(row);

  voteOptionNumberImage()->setFrame(kit::Rect(kDiscX, kDiscY, kDiscSize, kDiscSize));
  voteOptionNumberLabel()->setFrame(kit::Rect(0, 0, kDiscSize, kDiscSize));
  voteOptionNumberLabel()->setText(std::to_string(row + 1));

  const double discRight = kDiscX + kDiscSize;
  optionContent()->setFrame(kit::Rect(discRight + 15, 10, voteFieldWidth(false), 35));
  optionContent()->setText(row >= 0 && static_cast<std::size_t>(row) < voteOptions.size() ? voteOptions[row] : "");

  // The first row has no line above its disc, the ninth none below; a reused cell
  // shows only the lines of its new row.
  const double lineX = kDiscX + kDiscSize / 2 - 0.5;
  // The lines are centred on the disc: 20 + 12.5 - 0.5 = 32. The upper one covers 0 to 15 and the
  // lower one 40 to 55, the full row height, so the lines of neighbouring rows meet without a gap.
  lineOne()->setFrame(kit::Rect(lineX, 0, 1, kDiscY));
  lineOne()->setHidden(row == 0);
  lineTwo()->setFrame(kit::Rect(lineX, kDiscY + kDiscSize, 1, 15));
  lineTwo()->setHidden(row >= VoteViewController::kMaxOptions - 1);
}

// The field's left edge stays put. Repeating a swipe changes nothing more, since both widths come
// from the screen and not from the current frame.
void VoteTableViewCell::swipeGesAction(unsigned direction) {
  auto field = optionContent();
  kit::Rect frame = field->frame();
  if (direction == kit::swipe::Left) {
    frame.size.width = voteFieldWidth(true);
    field->setFrame(frame);
    deleteOptionBtn()->setFrame(kit::Rect(frame.maxX() + 10, 15, 25, 25));
    deleteOptionBtn()->setHidden(false);
  } else if (direction == kit::swipe::Right) {
    frame.size.width = voteFieldWidth(false);
    field->setFrame(frame);
    deleteOptionBtn()->setHidden(true);
  }
}

void VoteTableViewCell::deleteOptionBtnAction(kit::Button& sender) {
  if (auto target = delegate.lock()) target->deleteOptionBtnActionDelegate(sender);
}

void VoteTableViewCell::textFieldDidBeginEditing(kit::TextField& field) {
  if (auto target = delegate.lock()) target->textFieldDidBeginEditingVoteTableViewCellDelegate(field);
}

void VoteTableViewCell::textFieldDidEndEditing(kit::TextField& field) {
  if (auto target = delegate.lock()) target->textFieldDidEndEditingVoteTableViewCellDelegate(field, indexPath);
}

bool VoteTableViewCell::textFieldShouldReturn(kit::TextField& field) {
  if (auto target = delegate.lock()) return target->textFieldShouldReturnVoteTableViewCellDelegate(field);
  return true;
}

// --- The screen -------------------------------------------------------------------------------

VoteViewController::VoteViewController() {
  const kit::Rect screen = kit::Screen::mainBounds();
  // Grouped on a white ground from system 7; the plain list of the older systems before.
  const bool grouped = kit::Device::compareVersions(kit::Device::systemVersion(), "7.0") >= 0;
  // The table exists from construction on, but its data source and delegate wait for viewDidLoad:
  // they need a shared pointer to this controller, which is not available inside a constructor.
  m_voteTableView = std::make_shared<kit::TableView>(
      kit::Rect(0, kBarHeight, screen.width(), screen.height() - kBarHeight),
      grouped ? kit::TableViewStyle::Grouped : kit::TableViewStyle::Plain);
  if (grouped) m_voteTableView->setBackgroundColor(kit::Color::whiteColor());
  m_voteTableView->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  m_voteTableView->setShowsVerticalScrollIndicator(false);
}

void VoteViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setTitle(kTitle);
  const kit::Rect screen = kit::Screen::mainBounds();

  std::weak_ptr<kit::ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<VoteViewController>(weak.lock()); };
  m_rightBtn->setFrame(kit::Rect(screen.width() - 80, 32, 60, 20));
  m_rightBtn->setBackgroundImage(nullptr);
  m_rightBtn->setTitle(kDoneTitle);
  m_rightBtn->removeActions(kit::controlEvent::TouchUpInside);
  m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control& sender) {
    if (auto vote = self()) vote->doneBtnAction(static_cast<kit::Button&>(sender));
  });

  // Made before the table gets its data source and delegate, because viewForFooterInSection uses
  // the button without a null check.
  m_addOptionBtn = std::make_shared<kit::Button>(kit::Rect(20, 15, 25, 25), kit::ButtonType::Custom);
  m_addOptionBtn->setBackgroundImage(kit::Image::named("HomePage_ToolBar_AddSend_Normal"));
  m_addOptionBtn->setAccessibilityLabel("添加选项");
  m_addOptionBtn->addAction(kit::controlEvent::TouchUpInside, [self](kit::Control&) {
    if (auto vote = self()) vote->addVoteOptionBtnAction();
  });

  m_voteTableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self()));
  m_voteTableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self()));
  view()->addSubview(m_voteTableView);
  view()->setBackgroundColor(kit::Color::whiteColor());
  // Made now, so that it lies over the list and the bar while the keyboard is up.
  hiddenKeyboardBtn()->setFrame(view()->frame());
  view()->bringSubviewToFront(hiddenKeyboardBtn().get());
  reloadOptions();
}

// The add button is null until viewDidLoad, hence the check: an option can be added before then.
void VoteViewController::reloadOptions() {
  // The footer is made when the list lays out; the add button's state holds now.
  if (m_addOptionBtn) m_addOptionBtn->setHidden(m_options.size() >= kMaxOptions);
  m_voteTableView->reloadData();
}

// Options past the ninth are dropped; an empty list is accepted and shows no rows. Before the view
// loads the list is just stored, and viewDidLoad shows it.
void VoteViewController::setVoteOptionsArr(std::vector<std::string> options) {
  if (options.size() > kMaxOptions) options.resize(kMaxOptions);
  m_options = std::move(options);
  if (isViewLoaded()) reloadOptions();
}

// Nine ids, as many as kMaxOptions. Raising that limit needs more ids here, since optionLetter
// bounds its index by kMaxOptions and not by the size of this list.
const std::vector<std::string>& VoteViewController::voteOptionIdArr() {
  static const std::vector<std::string> ids{"A", "B", "C", "D", "E", "F", "G", "H", "I"};
  return ids;
}

std::string VoteViewController::optionLetter(std::size_t index) {
  return voteOptionIdArr()[std::min<std::size_t>(index, kMaxOptions - 1)];
}

// --- Editing ------------------------------------------------------------------------------

void VoteViewController::addVoteOptionBtnAction() {
  if (m_options.size() >= kMaxOptions) return;
  m_options.emplace_back();
  reloadOptions();
}

// Ids follow the position: deleting row 1 of three options moves the third from "C" to "B". A tag
// outside the list is ignored.
void VoteViewController::deleteOptionBtnActionDelegate(kit::Button& sender) {
  const int row = sender.tag();
  if (row < 0 || static_cast<std::size_t>(row) >= m_options.size()) return;
  m_options.erase(m_options.begin() + row);
  reloadOptions();
}

void VoteViewController::textFieldDidBeginEditingVoteTableViewCellDelegate(kit::TextField& field) {
  m_optionTextField = std::static_pointer_cast<kit::TextField>(kit::shared_from(&field));
}

// Typed text enters m_options here. A row that is no longer in the list is ignored, so a late end
// of editing cannot write past the end.
void VoteViewController::textFieldDidEndEditingVoteTableViewCellDelegate(kit::TextField& field,
                                                                          const kit::IndexPath& indexPath) {
  const int row = indexPath.row;
  if (row < 0 || static_cast<std::size_t>(row) >= m_options.size()) return;
  m_options[row] = field.text();
}

bool VoteViewController::textFieldShouldReturnVoteTableViewCellDelegate(kit::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void VoteViewController::hiddenKeyboardBtnAction(kit::Button&) {
  if (auto field = m_optionTextField.lock()) field->resignFirstResponder();
}

// Adds space below the list so that its last rows can scroll clear of the keyboard: a height of
// 216 gives a bottom inset of 256.
void VoteViewController::keyboardWasShown(const kit::Notification& notification) {
  hiddenKeyboardBtn()->setHidden(false);
  view()->bringSubviewToFront(hiddenKeyboardBtn().get());
  const double height = kit::Keyboard::frameBegin(notification).height() + 40;
  kit::EdgeInsets insets = m_voteTableView->contentInset();
  insets.bottom = height;
  m_voteTableView->setContentInset(insets);
  m_voteTableView->setScrollIndicatorInsets(insets);
}

void VoteViewController::keyboardWillBeHidden(const kit::Notification&) {
  hiddenKeyboardBtn()->setHidden(true);
  kit::EdgeInsets insets = m_voteTableView->contentInset();
  insets.bottom = 0;
  m_voteTableView->setContentInset(insets);
  m_voteTableView->setScrollIndicatorInsets(insets);
}

// Checks the options in order and stops at the first bad one: its tip is shown, the screen stays
// open and the delegate is not called. It reads m_options, so text in a field still being edited
// is not seen.
void VoteViewController::doneBtnAction(kit::Button& sender) {
  kit::Json options = kit::Json::array();
  for (std::size_t i = 0; i < m_options.size(); ++i) {
    const std::string& text = m_options[i];
    if (string::removeBlankSpace(text).empty()) {
      showMsg(kEmptyOptionTip);
      return;
    }
    // Nine pass and ten are refused, spaces counted.
    if (kit::text::length(text) >= 10) {
      showMsg(kLongOptionTip);
      return;
    }
    options.push_back(kit::Json{{"content", text}, {"id", optionLetter(i)}});
  }
  // Comes after the loop, so a lone empty option gets the tip for empty options and not this one.
  if (options.size() < 2) {
    showMsg(kTooFewTip);
    return;
  }
  // The delegate or the pop may release the last owner of this screen, so it holds itself until
  // the method returns.
  auto keepAlive = shared_from_this();
  if (auto target = delegate.lock()) target->doneBtnActionVoteViewControllerDelegate(sender, options, m_options);
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

// --- The list -----------------------------------------------------------------------------

int VoteViewController::numberOfRowsInSection(kit::TableView&, int) { return static_cast<int>(m_options.size()); }

std::shared_ptr<kit::TableViewCell> VoteViewController::cellForRowAtIndexPath(kit::TableView& table,
                                                                              const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<VoteTableViewCell>(table.dequeueReusableCell("cell"));
  if (!cell) {
    cell = VoteTableViewCell::initWithStyle(kit::TableViewCellStyle::Default, "cell");
    cell->setSelectionStyle(kit::CellSelectionStyle::None);
    cell->setBackgroundColor(kit::Color::clear());
  }
  // Cast in two steps: shared_from_this gives a base class pointer, and the delegate interface is
  // a separate base that is reached through VoteViewController.
  cell->delegate = std::static_pointer_cast<VoteTableViewCellDelegate>(
      std::static_pointer_cast<VoteViewController>(shared_from_this()));
  cell->creatVoteOptionItem(indexPath, m_options);
  return cell;
}

double VoteViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) { return kRowHeight; }

double VoteViewController::heightForHeaderInSection(kit::TableView&, int) { return 0.1; }

double VoteViewController::heightForFooterInSection(kit::TableView&, int) {
  return m_options.size() < kMaxOptions ? kRowHeight : 0.1;
}

// The same button moves into each new footer, so it leaves the old one first. It is shown again
// because it may have been hidden at nine options before one was deleted.
std::shared_ptr<kit::View> VoteViewController::viewForFooterInSection(kit::TableView&, int) {
  const double width = kit::Screen::mainBounds().width();
  if (m_options.size() >= kMaxOptions) {
    // Nine options: no way to add a tenth.
    m_addOptionBtn->setHidden(true);
    m_addOptionBtn->removeFromSuperview();
    return std::make_shared<kit::View>(kit::Rect(0, 0, width, 0));
  }
  auto footer = std::make_shared<kit::View>(kit::Rect(0, 0, width, kRowHeight));
  m_addOptionBtn->removeFromSuperview();
  m_addOptionBtn->setHidden(false);
  m_addOptionBtn->setFrame(kit::Rect(20, 15, 25, 25));
  footer->addSubview(m_addOptionBtn);
  // The line ends at the button's top, 15, and sits at x = 32 like those in the rows, so it
  // continues the line below the last disc. With no options there is no disc to join.
  if (!m_options.empty()) {
    auto line = std::make_shared<kit::ImageView>(kit::Rect(20 + 12.5 - 0.5, 0, 1, 15));
    line->setBackgroundColor(voteLineColor());
    footer->addSubview(line);
  }
  return footer;
}

}  // namespace hl
