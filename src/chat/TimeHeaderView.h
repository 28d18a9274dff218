#pragma once
// The time shown above a chat bubble: "3月07日 09:05" within the current year,
// "2014年3月07日 09:05" for another year, between two short lines. Owned by its
// cell; main thread only.
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Date.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace hl {

class TimeHeaderView : public kit::View {
 public:
  explicit TimeHeaderView(const kit::Rect& frame);

  // Shows the time of a "yyyy-MM-dd HH:mm:ss" text and sets the header's
  // visibility. A text of any other length changes nothing.
  void setTime(const std::string& time, bool isHidden);
  // The header text of `time` seen at `now`; nullopt when `time` is not 19
  // characters long or does not read as a date.
  static std::optional<std::string> headerText(const std::string& time, kit::Date now);

  const std::shared_ptr<kit::Label>& timeLab() const { return m_timeLab; }
  const std::shared_ptr<kit::ImageView>& leftLine() const { return m_leftLine; }
  const std::shared_ptr<kit::ImageView>& rightLine() const { return m_rightLine; }

 private:
  std::shared_ptr<kit::ImageView> m_leftLine;
  std::shared_ptr<kit::Label> m_timeLab;
  std::shared_ptr<kit::ImageView> m_rightLine;
};

}  // namespace hl
