#pragma once
// The spinning wait indicator. Hidden while stopped when hidesWhenStopped (the
// default). Main thread only.
#include "kit/ui/View.h"

namespace kit {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicator : public View {
 public:
  // Sized for its style (37 points large, 20 otherwise).
  explicit ActivityIndicator(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
  ActivityIndicator(const Rect& frame, ActivityIndicatorStyle style = ActivityIndicatorStyle::White);

  ActivityIndicatorStyle style() const { return m_style; }
  void setStyle(ActivityIndicatorStyle style) { m_style = style; }
  const Color& color() const { return m_color; }
  void setColor(const Color& color) { m_color = color; }
  bool hidesWhenStopped() const { return m_hidesWhenStopped; }
  void setHidesWhenStopped(bool hides);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return m_animating; }

  static Size sizeForStyle(ActivityIndicatorStyle style);
  Size sizeThatFits(Size size) const override;

 private:
  ActivityIndicatorStyle m_style;
  Color m_color;
  bool m_hidesWhenStopped = true;
  bool m_animating = false;
};

}  // namespace kit
