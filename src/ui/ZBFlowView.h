#pragma once
// One cell of the waterfall view: a remote picture shown as a button that fills
// the cell and resizes with it. A tap on the picture tells the cell's delegate,
// which the waterfall turns into a selection of the cell's index.
//
// Owned by the waterfall (on screen or in its spare pool). Main thread only: the
// picture arrives through the image download cache on the main run loop.
#include <cstdint>
#include <memory>
#include <string>

#include "kit/ui/View.h"

namespace kit {
class Button;
}  // namespace kit

namespace hl {

class ZBFlowView;

class ZBFlowViewDelegate {
 public:
  virtual ~ZBFlowViewDelegate() = default;
  virtual void pressedAtFlowView(ZBFlowView& flowView) { (void)flowView; }
};

class ZBFlowView : public kit::View {
 public:
  ZBFlowView();
  explicit ZBFlowView(const kit::Rect& frame);
  ~ZBFlowView() override;

  int index() const { return m_index; }
  // Also tags the picture button with the index.
  void setIndex(int index);
  const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
  void setReuseIdentifier(std::string reuseIdentifier) { m_reuseIdentifier = std::move(reuseIdentifier); }
  // Starts loading `url` into the button; a load still running for an earlier URL
  // is cancelled first, so a reused cell never shows its previous picture late.
  void setImageUrl(const std::string& url);

  std::shared_ptr<kit::Button> imageButton() const { return m_imageButton; }

  std::weak_ptr<ZBFlowViewDelegate> flowViewDelegate;

 private:
  void cancelImageLoad();

  int m_index = 0;
  std::string m_reuseIdentifier;
  std::uint64_t m_loadId = 0;
  std::shared_ptr<kit::Button> m_imageButton;
};

}  // namespace hl
