#pragma once
// The horizontally scrolling view of a class's evaluation summaries, as the
// teacher's class page shows it. For now what that page needs: made with a frame
// and a list (none for none), a new list, and the swipe and tap it reports to its
// delegate. The summaries themselves come with the scores' own work.
//
// Owned by its superview; the delegate is weak. Main thread only.
#include <memory>
#include <utility>

#include "kit/foundation/Json.h"
#include "kit/ui/ScrollView.h"

namespace hl {

class EvaluateTotalViewDelegate {
 public:
  virtual ~EvaluateTotalViewDelegate() = default;
  // A swipe: `direction` 1 rightwards, else leftwards.
  virtual void OnShowNewComment(int direction) { (void)direction; }
  // A tap on a summary.
  virtual void OnShowCommentInfo(const kit::Json& evaluate) { (void)evaluate; }
};

class EvaluateTotalView : public kit::ScrollView {
 public:
  // initWithFrame:WithEvaluate:
  EvaluateTotalView(const kit::Rect& frame, kit::Json evaluate)
      : kit::ScrollView(frame), m_arrEvaluate(evaluate.is_array() ? std::move(evaluate) : kit::Json::array()) {}

  void setM_delegate(std::weak_ptr<EvaluateTotalViewDelegate> delegate) { m_delegate = std::move(delegate); }
  std::shared_ptr<EvaluateTotalViewDelegate> delegate() const { return m_delegate.lock(); }
  void setM_arrEvaluate(kit::Json evaluate) {
    m_arrEvaluate = evaluate.is_array() ? std::move(evaluate) : kit::Json::array();
  }
  const kit::Json& m_arrEvaluateList() const { return m_arrEvaluate; }

 private:
  std::weak_ptr<EvaluateTotalViewDelegate> m_delegate;
  kit::Json m_arrEvaluate;
};

}  // namespace hl
