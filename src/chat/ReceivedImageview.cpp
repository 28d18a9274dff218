/*
 * Lays a clear button over a remote picture and turns its touches into delegate calls or a viewer
 * over the key window. The button's callbacks reach the view through a weak pointer set up in
 * build(). A tap ends in expandImage(), which chooses by the form of the address; a long press
 * ends in longPressed().
 */
#include "chat/ReceivedImageview.h"

#include <filesystem>

#include "chat/ExpanedImageView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Color.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Image.h"
#include "kit/ui/LongPressGestureRecognizer.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace hl {
namespace {

bool receivedImageHasWebAddress(const std::string& address) {
  return address.starts_with("http://") || address.starts_with("https://");
}

}  // namespace

std::shared_ptr<ReceivedImageview> ReceivedImageview::create(const kit::Rect& frame) {
  auto view = std::make_shared<ReceivedImageview>(frame);
  // Cannot move into the constructor: weak_from_this() is still empty there, and the callbacks
  // would never find the view.
  view->build();
  return view;
}

ReceivedImageview::ReceivedImageview(const kit::Rect& frame) : LumoImageView(frame) {}

void ReceivedImageview::build() {
  m_button = std::make_shared<kit::Button>(kit::Rect{0, 0, frame().width(), frame().height()});
  m_button->setBackgroundColor(kit::Color::clear());
  // The view owns the button and the button owns its actions, so a strong pointer here would keep
  // the view alive for good.
  std::weak_ptr<View> weak = weak_from_this();
  m_button->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) std::static_pointer_cast<ReceivedImageview>(self)->expandImage();
  });
  auto press = std::make_shared<kit::LongPressGestureRecognizer>([weak](kit::GestureRecognizer& recognizer) {
    // The recognizer also reports later states of the same press; passing on only Began gives the
    // delegate one call per hold.
    if (recognizer.state() != kit::GestureState::Began) return;
    if (auto self = weak.lock()) std::static_pointer_cast<ReceivedImageview>(self)->longPressed();
  });
  m_button->addGestureRecognizer(press);
  addSubview(m_button);
}

void ReceivedImageview::setNewFrame(const kit::Rect& frame) {
  setFrame(frame);
  if (m_button) m_button->setFrame({0, 0, frame.width(), frame.height()});
}

void ReceivedImageview::expandImage() {
  auto delegate = m_delegate.lock();
  // Any colon counts as an address: "file:/a.png" stops here, while "/tmp/a.png" or an empty
  // string goes on to the viewer.
  if (m_strImageUrl.find(':') != std::string::npos) {
    // An address: only a web one goes to the browser.
    if (delegate && receivedImageHasWebAddress(m_strImageUrl)) delegate->onSeeCurrentImageIdBigPic(m_strImageUrl);
    return;
  }
  if (delegate) delegate->hideKeyboard();
  auto window = kit::Application::shared().keyWindow();
  if (!window) return;
  const kit::Rect screen = kit::Screen::mainBounds();
  auto viewer = ExpanedImageView::create({0, 20, screen.width(), screen.height() - 20});
  window->addSubview(viewer);
  // With an error code the file check answers false on a failure instead of throwing, and the
  // picture already on show is used.
  std::error_code error;
  if (!m_origianPicturePath.empty() && std::filesystem::is_regular_file(m_origianPicturePath, error)) {
    viewer->setImage(kit::Image::fromFile(m_origianPicturePath));
  } else {
    viewer->setImage(image());
  }
}

void ReceivedImageview::longPressed() {
  if (auto delegate = m_delegate.lock()) delegate->longPressedInReceivedImageview();
}

}  // namespace hl
