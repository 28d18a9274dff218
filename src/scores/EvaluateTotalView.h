#pragma once
// A horizontally paged strip of evaluation rings: one page per evaluation record (the
// class server's remark maps), each captioned with the record's day, opening on the last
// record. The pages are built once per list, on the layout pass after the list is set;
// a new list replaces the earlier pages. Swipes and touches on a ring are passed on to
// the strip's delegate.
//
// Owned by its superview; the delegate is weak. Main thread only.
#include <memory>
#include <utility>
#include <vector>

#include "kit/foundation/Json.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "scores/EvaluateCircleView.h"

namespace hl {

// What the strip's owner hears: the rings' swipes and touches, as the strip passes them on.
class EvaluateTotalViewDelegate : public EvaluateCircleViewDelegate {};

class EvaluateTotalView : public kit::ScrollView, public EvaluateCircleViewDelegate {
 public:
  // The side of a ring: 175 on a screen 480 points high, else 190.
  static double chartSide();

  // initWithFrame:WithEvaluate: (a list of records; anything else counts as none)
  EvaluateTotalView(const kit::Rect& frame, kit::Json evaluate);

  void setM_delegate(std::weak_ptr<EvaluateTotalViewDelegate> delegate) { m_delegate = std::move(delegate); }
  std::shared_ptr<EvaluateTotalViewDelegate> delegate() const { return m_delegate.lock(); }
  // Replaces the list; its pages are built on the next layout pass (or drawRect).
  void setM_arrEvaluate(kit::Json evaluate);

  // Builds the pages of the current list unless they are built already, and opens
  // the strip on the last one.
  void drawRect();
  void layoutSubviews() override;

  const std::vector<std::shared_ptr<EvaluateCircleView>>& charts() const { return m_charts; }
  const std::vector<std::shared_ptr<kit::Label>>& captions() const { return m_captions; }

  // --- The rings' gestures, passed on --------------------------------------------------------
  void OnShowNewComment(int direction) override;
  void OnShowCommentInfo(int tag) override;

 private:
  void removePages();

  std::weak_ptr<EvaluateTotalViewDelegate> m_delegate;
  kit::Json m_arrEvaluate;
  bool m_pagesBuilt = false;
  std::vector<std::shared_ptr<EvaluateCircleView>> m_charts;
  std::vector<std::shared_ptr<kit::Label>> m_captions;
};

}  // namespace hl
