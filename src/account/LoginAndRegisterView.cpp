/*
 * Lays out a login form and a register form side by side in a scroll view twice as wide as its
 * frame. The first layout pass builds both pages through addForm; after that the page buttons move
 * between them by setting the content offset. The confirm buttons read the fields of their own
 * page and pass the texts, unchecked, to the weakly held delegate. Before that first layout the
 * fields do not exist, so the methods that touch them test for null.
 */
#include "account/LoginAndRegisterView.h"

#include "kit/ui/AffineTransform.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace hl {

// The content height of 0 leaves nothing to scroll vertically. With scrolling by hand off, the
// page changes only through setContentOffset.
LoginAndRegisterView::LoginAndRegisterView(const kit::Rect& frame) : kit::ScrollView(frame) {
  setBackgroundColor(kit::Color::clear());
  setContentSize(kit::Size{frame.width() * 2, 0});
  setPagingEnabled(true);
  setScrollEnabled(false);
  setDirectionalLockEnabled(true);
  setAlwaysBounceVertical(false);
  setShowsVerticalScrollIndicator(false);
  setShowsHorizontalScrollIndicator(false);
}

LoginAndRegisterView::~LoginAndRegisterView() = default;

// Building waits for the first layout because the forms are sized from bounds(), and because
// shared_from needs a view that a shared_ptr already owns, which is not yet so in the constructor.
// The flag is set before the building, so a layout pass started by it returns at once instead of
// adding the forms twice.
void LoginAndRegisterView::layoutSubviews() {
  kit::ScrollView::layoutSubviews();
  if (m_built) return;
  m_built = true;
  setDelegate(std::weak_ptr<kit::ScrollViewDelegate>(kit::shared_from(this)));
  initLoginView();
  initChildAndInvitecodeView();
}

// Everything is placed relative to x, the left edge of the page, and the two new fields are handed
// back through the reference parameters. With a width of 320 and x = 320, the title and the
// background start at 340 and are 280 wide; the fields are 260 wide, inset by 10 on both sides.
void LoginAndRegisterView::addForm(double x, const char* title, std::shared_ptr<kit::TextField>& name,
                                   std::shared_ptr<kit::TextField>& password) {
  const double width = bounds().width();
  auto titleLabel = std::make_shared<kit::Label>();
  titleLabel->setFrame(kit::Rect(x + 20, 10, width - 40, 30));
  titleLabel->setText(title);
  titleLabel->setFont(kit::Font::system(18));
  titleLabel->setTextColor(kit::Color::whiteColor());
  addSubview(titleLabel);

  auto background = std::make_shared<kit::ImageView>();
  // The height is the sum of its rows: 44 for the name, 1 for the line and 44 for the password.
  background->setFrame(kit::Rect(x + 20, 50, width - 40, 89));
  background->setImage(kit::Image::named("input_bg"));
  // The fields are subviews of this image view, so touches reach them only if it accepts touches
  // itself.
  background->setUserInteractionEnabled(true);
  addSubview(background);

  name = std::make_shared<kit::TextField>();
  name->setFrame(kit::Rect(10, 0, width - 60, 44));
  name->setPlaceholder("用户名");
  name->setFont(kit::Font::system(16));
  background->addSubview(name);

  auto line = std::make_shared<kit::ImageView>();
  line->setFrame(kit::Rect(0, 44, width - 40, 1));
  line->setImage(kit::Image::named("input_sep"));
  background->addSubview(line);

  password = std::make_shared<kit::TextField>();
  password->setFrame(kit::Rect(10, 45, width - 60, 44));
  password->setPlaceholder("密码");
  password->setSecureTextEntry(true);
  password->setFont(kit::Font::system(16));
  background->addSubview(password);
}

void LoginAndRegisterView::initLoginView() {
  const double width = bounds().width();
  addForm(0, "登录", m_nameLeftField, m_pwdLeftField);

  m_registerPageBtn = std::make_shared<kit::Button>();
  m_registerPageBtn->setFrame(kit::Rect(20, 150, 80, 30));
  m_registerPageBtn->setTitle("注册");
  // A plain this is enough, as the view owns its buttons; a strong capture would form a cycle.
  m_registerPageBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { preViewBtnClicked(); });
  addSubview(m_registerPageBtn);

  // The arrow beside the register button points back (the picture turned by π).
  auto arrow = std::make_shared<kit::ImageView>();
  arrow->setFrame(kit::Rect(100, 158, 14, 14));
  arrow->setImage(kit::Image::named("input_arrow"));
  // Placed unturned first: the turn is about the arrow's centre, within its frame.
  arrow->setTransform(kit::AffineTransform::makeRotation(kArrowRotation));
  addSubview(arrow);
  m_registerArrow = arrow;

  m_loginConfirmBtn = std::make_shared<kit::Button>();
  // Ends 20 points before the page's right edge: at a width of 320 it spans 200 to 300.
  m_loginConfirmBtn->setFrame(kit::Rect(width - 120, 150, 100, 40));
  m_loginConfirmBtn->setBackgroundImage(kit::Image::named("confirm_btn"));
  m_loginConfirmBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { loginBtnClikced(); });
  addSubview(m_loginConfirmBtn);
}

void LoginAndRegisterView::initChildAndInvitecodeView() {
  const double width = bounds().width();
  // x is one full width, which puts this form on the second page, out of sight until
  // preViewBtnClicked scrolls to it.
  addForm(width, "注册", m_nameRightField, m_pwdRightField);

  m_loginPageBtn = std::make_shared<kit::Button>();
  m_loginPageBtn->setFrame(kit::Rect(width + 20, 150, 80, 30));
  m_loginPageBtn->setTitle("登录");
  m_loginPageBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { backToLoginView(); });
  addSubview(m_loginPageBtn);

  m_submitBtn = std::make_shared<kit::Button>();
  // Measured from the end of the second page: at a width of 320 it spans 520 to 620 of 640.
  m_submitBtn->setFrame(kit::Rect(width * 2 - 120, 150, 100, 40));
  m_submitBtn->setTitle("提交");
  m_submitBtn->setBackgroundImage(kit::Image::named("confirm_btn"));
  m_submitBtn->addAction(kit::controlEvent::TouchUpInside, [this](kit::Control&) { registerBtnClicked(); });
  addSubview(m_submitBtn);
}

// --- Paging -----------------------------------------------------------------------------------------

void LoginAndRegisterView::preViewBtnClicked() { setContentOffset(kit::Point{bounds().width(), 0}, true); }

void LoginAndRegisterView::backToLoginView() { setContentOffset(kit::Point{0, 0}, true); }

void LoginAndRegisterView::nextBtnClicked() { setContentOffset(kit::Point{bounds().width() * 2, 0}, true); }

void LoginAndRegisterView::scrollViewDidEndDragging(kit::ScrollView& scrollView, bool willDecelerate) {
  (void)scrollView;
  (void)willDecelerate;
}

// A field that was never created counts as empty, so callers need no null test.
std::string LoginAndRegisterView::textOf(const std::shared_ptr<kit::TextField>& field) {
  return field ? field->text() : std::string();
}

// If the delegate is gone, lock() gives null and the tap does nothing.
void LoginAndRegisterView::loginBtnClikced() {
  if (auto delegate = m_delegate.lock()) delegate->OnLoginWithName(textOf(m_nameLeftField), textOf(m_pwdLeftField));
}

void LoginAndRegisterView::registerBtnClicked() {
  if (auto delegate = m_delegate.lock()) {
    delegate->OnRegisterWithName(textOf(m_nameRightField), textOf(m_pwdRightField), textOf(m_childField),
                                 textOf(m_InviteCodeTextField));
  }
}

// --- Fields -----------------------------------------------------------------------------------------

void LoginAndRegisterView::touchesBegan(const kit::Touch& touch) {
  (void)touch;
  // The field that edits gives up the keyboard; one that does not edit is not asked
  // (asking each in turn, as a fixed order would, ends at the same field).
  for (const auto* field : {&m_nameLeftField, &m_pwdLeftField, &m_nameRightField, &m_pwdRightField,
                            &m_InviteCodeTextField, &m_childField}) {
    // Stops after the first field that really gives up the keyboard; one that refuses lets the
    // loop go on. The null test covers touches before the first layout and the two fields that are
    // not created.
    if (*field && (*field)->isFirstResponder() && (*field)->resignFirstResponder()) return;
  }
}

void LoginAndRegisterView::clearInput() {
  if (m_nameLeftField) m_nameLeftField->setText("");
  if (m_pwdLeftField) m_pwdLeftField->setText("");
}

// Unlike touchesBegan, this asks all four fields without looking at which one is editing, and does
// not stop early.
void LoginAndRegisterView::hideKeyBoard() {
  for (const auto* field : {&m_nameLeftField, &m_pwdLeftField, &m_nameRightField, &m_pwdRightField}) {
    if (*field) (*field)->resignFirstResponder();
  }
}

}  // namespace hl
