#pragma once
// The picture inside a chat picture bubble: a remote image view under a clear
// button that takes the taps and long presses. A tap on a picture with a web
// address (http or https) asks the delegate to open it in the large-picture browser;
// a picture without an address (a local path, as after an upload that gave none)
// opens in the expanding viewer over the key window; any other address (a "file:"
// one, say) opens nothing. Owned by its bubble; the delegate is weak. Main thread.
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "ui/LumoImageView.h"

namespace hl {

class ReceivedImageviewDelegate {
 public:
  virtual ~ReceivedImageviewDelegate() = default;
  virtual void longPressedInReceivedImageview() {}
  virtual void onSeeCurrentImageIdBigPic(const std::string& url) { (void)url; }
  virtual void hideKeyboard() {}
  virtual void OnWatchFullScreenMap() {}
  virtual void onSeeAllPic(int tag) { (void)tag; }
};

class ReceivedImageview : public LumoImageView {
 public:
  static std::shared_ptr<ReceivedImageview> create(const kit::Rect& frame);
  explicit ReceivedImageview(const kit::Rect& frame);

  // Sets the frame and keeps the button over the whole view.
  void setNewFrame(const kit::Rect& frame);

  std::shared_ptr<ReceivedImageviewDelegate> delegate() const { return m_delegate.lock(); }
  void setDelegate(std::weak_ptr<ReceivedImageviewDelegate> delegate) { m_delegate = std::move(delegate); }
  const std::shared_ptr<kit::Button>& m_btn() const { return m_button; }

  bool isLocationSnap = false;          // never set: a tap always opens the picture
  std::string m_origianPicturePath;     // local file of the full picture
  std::string m_strImageUrl;            // remote address, or the local path while it has none

  // A tap on the picture.
  void expandImage();
  // A long press began on the picture.
  void longPressed();

 private:
  void build();

  std::shared_ptr<kit::Button> m_button;
  std::weak_ptr<ReceivedImageviewDelegate> m_delegate;
};

}  // namespace hl
