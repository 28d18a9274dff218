/*
 * Shows the background picture with the input pages 15 points below its top edge, and relays
 * between those pages and the owner. Calls from the pages go up through the weak delegate and are
 * dropped once no owner is left, while clearInput and hideKeyBoard go down to the pages.
 */
#include "account/LoginView.h"

#include "kit/ui/Image.h"

namespace hl {

LoginView::LoginView(const kit::Rect& frame) : kit::ImageView(frame) {
  setUserInteractionEnabled(true);
  setBackgroundColor(kit::Color::clear());
  setImage(kit::Image::named("login_bg"));
}

std::shared_ptr<LoginView> LoginView::create(const kit::Rect& frame) {
  std::shared_ptr<LoginView> view(new LoginView(frame));
  // The pages take a weak pointer to this view, which needs an owning shared pointer, so this step
  // comes after construction and not inside the constructor.
  view->initInputView();
  return view;
}

LoginView::~LoginView() { delegate.reset(); }

void LoginView::initInputView() {
  const kit::Rect frame = bounds();
  m_inputView = std::make_shared<LoginAndRegisterView>(kit::Rect(0, 15, frame.width(), frame.height() - 15));
  m_inputView->m_delegate = std::weak_ptr<LoginAndRegisterViewDelegate>(kit::shared_from(this));
  addSubview(m_inputView);
}

void LoginView::OnLoginWithName(const std::string& name, const std::string& pwd) {
  if (auto owner = delegate.lock()) owner->startLogin(name, pwd);
}

void LoginView::OnRegisterWithName(const std::string& name, const std::string& pwd, const std::string& childName,
                                   const std::string& classId) {
  if (auto owner = delegate.lock()) owner->OnRegisterWithName(name, pwd, childName, classId);
}

void LoginView::selectAccount() {
  if (auto owner = delegate.lock()) owner->selectAccount();
}

void LoginView::clearInput() {
  if (m_inputView) m_inputView->clearInput();
}

void LoginView::hideKeyBoard() {
  if (m_inputView) m_inputView->hideKeyBoard();
}

void LoginView::setloginUser(const std::string& user, bool isRember) {
  (void)user;
  (void)isRember;
}

}  // namespace hl
