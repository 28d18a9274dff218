#pragma once
// A ring chart of one positive share: a yellow share for the positive choices, a light
// blue share for the rest starting at the top, a white centre with the share in red and,
// with the detail, the grey link text "详情". A swipe left or right and the end of a
// touch are reported to the delegate (with the recogniser's direction and the view's
// tag); without a delegate both are ignored.
//
// Owned by its superview; the delegate is weak. Main thread only.
#include <memory>
#include <string>

#include "kit/ui/GraphicsContext.h"
#include "kit/ui/SwipeGestureRecognizer.h"
#include "kit/ui/View.h"

namespace hl {

class EvaluateCircleViewDelegate {
 public:
  virtual ~EvaluateCircleViewDelegate() = default;
  // A swipe on a chart: `direction` is the recogniser's (kit::swipe::Right is 1,
  // anything else leftwards).
  virtual void OnShowNewComment(int direction) = 0;
  // A touch ended on a chart: its tag.
  virtual void OnShowCommentInfo(int tag) = 0;
};

class EvaluateCircleView : public kit::View {
 public:
  // The share's text: "详情"'s link and the percentage's sizes.
  static constexpr const char* kDetailText = "详情";
  static constexpr double kDetailFontSize = 19;

  // initWithFrame:WithTile:WithType:WithPositivePercent:With:
  EvaluateCircleView(const kit::Rect& frame, std::string title, int type, float percent, bool showDetail);

  void setM_delegate(std::weak_ptr<EvaluateCircleViewDelegate> delegate) { m_delegate = std::move(delegate); }
  std::shared_ptr<EvaluateCircleViewDelegate> delegate() const { return m_delegate.lock(); }

  // --- The values drawn ------------------------------------------------------------------------
  const std::string& m_title() const { return m_caption; }
  int m_type() const { return m_kind; }
  float m_posivitePercent() const { return m_percent; }
  // Followed by setNeedsDisplay, as the evaluation screen does after every choice.
  void setM_posivitePercent(float percent) { m_percent = percent; }
  bool m_isNeedShowDetail() const { return m_showDetail; }
  // The size of the percentage text: 24 with the detail, else 14 at 100 and 18 below.
  double percentFontSize() const;

  // --- Gestures ------------------------------------------------------------------------------------
  void Swipe(kit::GestureRecognizer& recognizer);
  void touchesEnded(const kit::Touch& touch) override;

  // --- Drawing -------------------------------------------------------------------------------------
  void draw(kit::GraphicsContext& context, const kit::Rect& rect) const override;

 private:
  std::string m_caption;
  int m_kind = 0;
  float m_percent = 0;
  bool m_showDetail = false;
  std::weak_ptr<EvaluateCircleViewDelegate> m_delegate;
};

}  // namespace hl
