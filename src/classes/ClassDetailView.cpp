/*
 * Builds three pieces of the class page: the content view with the class's texts, icon and
 * evaluations, the two-tab switch between "表现" and "对话", and a tappable list header. Each keeps
 * its own subviews and passes taps on to a delegate held weakly, so a tap after the delegate has
 * gone does nothing. All three take weak pointers to themselves for their button actions, so they
 * must be owned by a shared_ptr before their parts are built.
 */
#include "classes/ClassDetailView.h"

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Device.h"
#include "kit/ui/Image.h"
#include "kit/ui/Screen.h"
#include "store/sqliteADO.h"
#include "ui/UIColorExpanded.h"

namespace hl {
namespace {

// The literal text "(null)" counts as no text and shows as blank; anything else is shown
// unchanged.
std::string classDetailShown(const std::string& text) { return text == "(null)" ? std::string() : text; }

std::shared_ptr<kit::Label> classDetailLabel(const kit::Rect& frame, double size, kit::TextAlignment alignment) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setFont(kit::Font::system(size));
  label->setTextColor(kit::Color::white(0.5));
  label->setTextAlignment(alignment);
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

}  // namespace

// --- The content view -----------------------------------------------------------------------------

ClassDetailView::ClassDetailView(const kit::Rect& frame, ADTIMGroup group)
    : kit::View(frame), m_classGroup(std::move(group)) {
  setBackgroundColor(kit::Color::clear());
}

// Construction is split in two because build calls shared_from_this, which does not work inside a
// constructor. Create the view through here, or it stays empty.
std::shared_ptr<ClassDetailView> ClassDetailView::initWithFrame(const kit::Rect& frame, ADTIMGroup group) {
  auto view = std::make_shared<ClassDetailView>(frame, std::move(group));
  view->build();
  return view;
}

void ClassDetailView::build() {
  const kit::Rect screen = kit::Screen::mainBounds();
  // The tighter gaps apply at a height of exactly 480; any other height gets the wide ones.
  const bool shortScreen = screen.height() == 480;
  auto self = std::static_pointer_cast<ClassDetailView>(shared_from_this());
  std::weak_ptr<ClassDetailView> weak = self;

  m_nameLabel = classDetailLabel(kit::Rect(160, 20, 130, 20), 17, kit::TextAlignment::Right);
  m_nameLabel->setText(classDetailShown(m_classGroup.m_strGroupName));
  addSubview(m_nameLabel);
  m_numberLabel = classDetailLabel(kit::Rect(140, 45, 150, 20), 16, kit::TextAlignment::Right);
  // The prefix is added only to a real number: "1024" shows as "班号:1024", while "(null)" leaves
  // the label blank, without a bare prefix.
  m_numberLabel->setText(m_classGroup.m_strGroupId == "(null)" ? std::string() : "班号:" + m_classGroup.m_strGroupId);
  addSubview(m_numberLabel);

  const kit::Rect iconFrame(30, 0, 134, 134);
  m_icon = std::make_shared<ClassIconImageView>(iconFrame);
  m_icon->setNewImage(m_classGroup.m_strChildPicture, 13, "defalut_child.jpg");
  addSubview(m_icon);
  // A clear button with the icon's frame, added after it, so a tap on the icon reaches the
  // delegate together with the group.
  m_iconBtn = std::make_shared<kit::Button>(iconFrame);
  m_iconBtn->setBackgroundColor(kit::Color::clear());
  m_iconBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    auto view = weak.lock();
    if (!view) return;
    if (auto delegate = view->m_delegate.lock()) delegate->OnToModifyChildInfo(view->m_classGroup);
  });
  addSubview(m_iconBtn);

  // Starts with no height, as that depends on the text. Its top is 154 (the icon's bottom at 134
  // plus 20), or 134 on a short screen.
  m_descLabel = classDetailLabel(kit::Rect(40, iconFrame.maxY() + (shortScreen ? 0 : 20), 250, 0), 13,
                                 kit::TextAlignment::Left);
  m_descLabel->setNumberOfLines(0);
  m_descLabel->setLineBreakMode(kit::LineBreak::CharWrap);
  m_descLabel->setText(classDetailShown(m_classGroup.m_strClassDesc));
  // The text, font and unlimited line count must be set before measuring. The width stays 250 and
  // the height takes what the text needs, up to 10000.
  const kit::Size fitted = m_descLabel->sizeThatFits(kit::Size{250, 10000});
  kit::Rect descFrame = m_descLabel->frame();
  descFrame.size.height = fitted.height;
  m_descLabel->setFrame(descFrame);
  addSubview(m_descLabel);

  // Everything below hangs on the description's height. With 32 points of text on a taller screen,
  // the description ends at 186 and the dots run from 206 to 224.
  m_pageControl =
      std::make_shared<kit::PageControl>(kit::Rect(0, descFrame.maxY() + (shortScreen ? 5 : 20), screen.width(), 18));
  m_pageControl->setBackgroundColor(kit::Color::rgb255(248, 248, 240));
  m_pageControl->setNumberOfPages(4);
  m_pageControl->setCurrentPage(4);
  // Older systems draw the dots in their own colours.
  if (kit::Device::systemVersionNumber() >= 6.0) {
    m_pageControl->setPageIndicatorTintColor(kit::Color::whiteColor());
    m_pageControl->setCurrentPageIndicatorTintColor(kit::Color::white(1.0 / 3.0));
  }
  addSubview(m_pageControl);

  // Continuing that example on a 568-point screen, the evaluations start at 254 and are 568 - 224
  // - 20 = 324 high.
  const double evaluationTop = m_pageControl->frame().maxY() + (shortScreen ? 5 : 30);
  m_evaluations = std::make_shared<EvaluateTotalView>(
      kit::Rect(0, evaluationTop, screen.width(), screen.height() - m_pageControl->frame().maxY() - 20), nullptr);
  // Lets the evaluations report back through OnShowNewComment and OnShowCommentInfo.
  m_evaluations->setM_delegate(std::static_pointer_cast<EvaluateTotalViewDelegate>(self));
  addSubview(m_evaluations);
}

// The delegate is given the button's normal-state title, so it tells the buttons apart by their
// text.
void ClassDetailView::selectBtnClicked(kit::Button& button) {
  if (auto delegate = m_delegate.lock()) delegate->onSelectBtn(button.title(kit::controlState::Normal));
}

void ClassDetailView::showViewWithIndex(int index) {
  // Pages are one screen wide: index 2 on a 320-point screen scrolls to x = 640. The page dots are
  // not moved here.
  m_evaluations->setContentOffset(kit::Point{index * kit::Screen::mainBounds().width(), 0}, true);
}

void ClassDetailView::refreshEvaluate(kit::Json evaluate) {
  // The new data goes in first, then a redraw is requested so that it is drawn from that data.
  m_evaluations->setM_arrEvaluate(std::move(evaluate));
  m_evaluations->setNeedsDisplay();
}

void ClassDetailView::OnShowNewComment(int direction) {
  if (auto delegate = m_delegate.lock()) delegate->OnShowNewComment(direction);
  // Direction 1 steps one page back and any other value one page forward. Stepping back from page
  // 0 gives -1, which is put back to 0. The delegate has already been told by then.
  int page = m_pageControl->currentPage() + (direction == 1 ? -1 : 1);
  if (page < 0) page = 0;
  if (page > 4) page = 4;
  m_pageControl->setCurrentPage(page);
}

void ClassDetailView::OnShowCommentInfo(int tag) {
  if (auto delegate = m_delegate.lock()) delegate->OnShowCommentInfo(tag);
}

// --- The switch ----------------------------------------------------------------------------------------

ClassDetailSwitchView::ClassDetailSwitchView(const kit::Rect& frame, int unreadNum, ADTIMGroup group)
    : kit::View(frame), m_unread(unreadNum), m_group(std::move(group)) {}

void ClassDetailSwitchView::layoutSubviews() {
  kit::View::layoutSubviews();
  // Layout can run many times; the flag keeps it from rebuilding the tabs and losing the chosen
  // one.
  if (!m_drawn) draw();
}

void ClassDetailSwitchView::draw() {
  // Set before any subview is added, so a layout pass caused by the building does not start a
  // second draw.
  m_drawn = true;
  if (m_performBtn) m_performBtn->removeFromSuperview();
  if (m_chatBtn) m_chatBtn->removeFromSuperview();
  // Removed by itself because it is a direct subview of this view. m_left sits inside the "表现" tab
  // and goes away with it.
  if (m_right) m_right->removeFromSuperview();
  const double half = kit::Screen::mainBounds().width() / 2;
  std::weak_ptr<ClassDetailSwitchView> weak = std::static_pointer_cast<ClassDetailSwitchView>(shared_from_this());
  // Each tab is half the screen wide, so at 320 points they cover 0 to 160 and 160 to 320.
  auto makeTab = [&](double x, const char* normal, const char* on, int tag) {
    auto tab = std::make_shared<kit::Button>(kit::Rect(x, 0, half, 50), kit::ButtonType::Custom);
    tab->setBackgroundImage(kit::Image::named(normal), kit::controlState::Normal);
    tab->setBackgroundImage(kit::Image::named(on), kit::controlState::Selected);
    tab->setBackgroundImage(kit::Image::named(on), kit::controlState::Highlighted);
    tab->setTag(tag);
    tab->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& control) {
      if (auto view = weak.lock()) view->switchClicked(static_cast<kit::Button&>(control));
    });
    addSubview(tab);
    return tab;
  };
  m_performBtn = makeTab(0, "perform_un", "perform_on", 0);
  // Unread messages decide the opening tab: with 0 it is "表现", with 3 it is "对话". The second tab
  // takes the opposite state, so exactly one is selected.
  m_performBtn->setSelected(m_unread == 0);
  m_left = std::make_shared<kit::Label>(kit::Rect(70, 7, 60, 20));
  m_left->setText("表现");
  m_left->setFont(kit::Font::system(14));
  m_left->setTextColor(m_unread != 0 ? kit::Color::white(0.5) : kit::Color::black());
  m_performBtn->addSubview(m_left);
  m_chatBtn = makeTab(half, "chat_un", "chat_on", 1);
  m_chatBtn->setSelected(!m_performBtn->isSelected());
  m_right = std::make_shared<kit::Label>(kit::Rect(210, 7, 60, 20));
  m_right->setText("对话");
  m_right->setFont(kit::Font::system(14));
  m_right->setTextColor(m_unread != 0 ? kit::Color::black() : kit::Color::white(0.5));
  addSubview(m_right);
}

// Changes the look and remembers the tab but does not tell the delegate; switchClicked does that.
// Both tabs and labels must already exist.
void ClassDetailSwitchView::choose(const std::shared_ptr<kit::Button>& tab) {
  const bool perform = tab == m_performBtn;
  (perform ? m_left : m_right)->setTextColor(kit::Color::black());
  (perform ? m_right : m_left)->setTextColor(kit::Color::white(0.5));
  tab->setSelected(true);
  (perform ? m_chatBtn : m_performBtn)->setSelected(false);
  m_currentBtn = tab;
}

void ClassDetailSwitchView::switchClicked(kit::Button& tab) {
  if (!m_performBtn || !m_chatBtn) return;
  // Turns the plain reference into the owning pointer that choose and m_currentBtn work with.
  std::shared_ptr<kit::Button> chosen = &tab == m_performBtn.get() ? m_performBtn : m_chatBtn;
  // Tapping the same tab again is ignored. Since draw does not set m_currentBtn, the first tap is
  // reported even when it hits the tab already highlighted.
  if (chosen == m_currentBtn) return;
  choose(chosen);
  // The delegate gets 1 for "表现" and 0 for "对话", the reverse of the button tags 0 and 1.
  if (auto delegate = m_delegate.lock()) delegate->OnSelectDetail(chosen == m_performBtn ? 1 : 0);
}

void ClassDetailSwitchView::updateBtnState() {
  // Moves to "对话" without notifying the delegate, and does nothing before the tabs are drawn.
  if (m_chatBtn) choose(m_chatBtn);
}

void ClassDetailSwitchView::refreshUnreadNum() {
  // The count is read on the calling thread, while the view is updated on the main run loop. If
  // the view is gone by then, the count is dropped.
  const int count = sqliteADO::numOfUnreadedMsgWith(m_group);
  std::weak_ptr<ClassDetailSwitchView> weak = std::static_pointer_cast<ClassDetailSwitchView>(shared_from_this());
  kit::RunLoop::main().post([weak, count] {
    if (auto view = weak.lock()) view->refreshNum(count);
  });
}

// --- The list header ------------------------------------------------------------------------------------

const std::shared_ptr<kit::Button>& TableViewHeadView::backgroundBtn() {
  // Built on first use and then reused. This must not run in the constructor, as it needs
  // shared_from_this.
  if (!m_backgroundBtn) {
    m_backgroundBtn = std::make_shared<kit::Button>(kit::Rect(0, 0, 0, 0), kit::ButtonType::Custom);
    m_backgroundBtn->setBackgroundColor(kit::Color::clear());
    m_backgroundBtn->setTitleColor(kit::Color::black());
    std::weak_ptr<TableViewHeadView> weak = std::static_pointer_cast<TableViewHeadView>(shared_from_this());
    m_backgroundBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control& control) {
      if (auto view = weak.lock()) view->backgroundBtnAction(static_cast<kit::Button&>(control));
    });
  }
  return m_backgroundBtn;
}

const std::shared_ptr<kit::ImageView>& TableViewHeadView::contentImage() {
  if (!m_contentImage) {
    m_contentImage = std::make_shared<kit::ImageView>();
    m_contentImage->setContentMode(kit::ContentMode::ScaleAspectFit);
    // A default picture; creatHeadView replaces it with the one named by the model.
    m_contentImage->setImage(kit::Image::named("ClassAddNewmenber"));
  }
  return m_contentImage;
}

const std::shared_ptr<kit::Label>& TableViewHeadView::tittleLabel() {
  if (!m_tittleLabel) {
    m_tittleLabel = std::make_shared<kit::Label>();
    m_tittleLabel->setFont(kit::Font::system(18));
    m_tittleLabel->setTextColor(kit::Color::black());
    m_tittleLabel->setTextAlignment(kit::TextAlignment::Left);
    m_tittleLabel->setBackgroundColor(kit::Color::clear());
  }
  return m_tittleLabel;
}

const std::shared_ptr<kit::Label>& TableViewHeadView::contentLabel() {
  if (!m_contentLabel) {
    m_contentLabel = std::make_shared<kit::Label>();
    m_contentLabel->setFont(kit::Font::system(12));
    m_contentLabel->setTextColor(Expanded::colorWithHexString("#9F9F9F").value_or(kit::Color::white(0.5)));
    m_contentLabel->setTextAlignment(kit::TextAlignment::Left);
    m_contentLabel->setBackgroundColor(kit::Color::clear());
  }
  return m_contentLabel;
}

// Calling it again with another model refills the same parts, since the getters return the ones
// already built. The header's frame must be set first, because the sizes come from it.
void TableViewHeadView::creatHeadView(const TableViewHeadModel& model) {
  const kit::Rect bounds(0, 0, frame().width(), frame().height());
  backgroundBtn()->setFrame(bounds);
  addSubview(backgroundBtn());
  // For a header 60 high the picture is 40 by 40 and ends at x = 60. The texts start at 70 and, on
  // a 320-point screen, are 240 wide; the title covers 10 to 30 and the content 30 to 50.
  const double side = bounds.height() - 20;
  contentImage()->setFrame(kit::Rect(20, 10, side, side));
  contentImage()->setImage(kit::Image::named(model.contentImage));
  backgroundBtn()->addSubview(contentImage());
  const double x = contentImage()->frame().maxX() + 10;
  // Taken from the screen's width, not the header's own, which leaves 10 points free at the right
  // of the screen.
  const double width = kit::Screen::mainBounds().width() - contentImage()->frame().maxX() - 20;
  tittleLabel()->setFrame(kit::Rect(x, 10, width, side / 2));
  tittleLabel()->setText(model.tittleName);
  backgroundBtn()->addSubview(tittleLabel());
  contentLabel()->setFrame(kit::Rect(x, tittleLabel()->frame().maxY(), width, side / 2));
  contentLabel()->setText(model.tittleContent);
  backgroundBtn()->addSubview(contentLabel());
}

void TableViewHeadView::backgroundBtnAction(kit::Button& button) {
  if (auto target = delegate.lock()) target->backgroundBtnActionDelegate(button);
}

}  // namespace hl
