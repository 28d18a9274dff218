#pragma once
// One row of a post's reply table: one comment or reply as one wrapped 15-point
// line "<writer>回复<answered>:<words>", both names coloured and covered by
// invisible buttons that report the name and the person's id to the delegate.
//
// Made and reused by the reply table of a post cell or of the post detail; the
// delegate is weak. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "feed/FeedRecords.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace hl {

class ReplyCellDeledate {
 public:
  virtual ~ReplyCellDeledate() = default;
  // ClickName:andID: — the tapped name and that person's user id.
  virtual void ClickName(const std::string& name, long ID) = 0;
};

class ReplyTableViewCell : public kit::TableViewCell {
 public:
  static constexpr int kFromNameTag = 450;
  static constexpr int kToNameTag = 451;
  static constexpr double kFontSize = 15;

  explicit ReplyTableViewCell(std::string reuseIdentifier = {});

  // Draws the reply; nothing drawn for none. Name buttons of an earlier reply go.
  void drawUIWithData(const std::optional<ReplyModel>& model);
  void setDelegate(std::weak_ptr<ReplyCellDeledate> delegate) { m_delegate = std::move(delegate); }

  // The line of a reply: "%@回复%@:%@" with a missing name or words as "".
  static std::string replyText(const ReplyModel& reply);
  // The row height its owner gives a reply: the line's height in the 15-point font
  // at the screen width − 20, cut to a whole number, plus 15.
  static double rowHeight(const ReplyModel& reply);

  std::optional<ReplyModel> replyModel;
  std::shared_ptr<kit::Label> replyDetailLabel;

 private:
  void onClick(kit::Control& sender);

  std::weak_ptr<ReplyCellDeledate> m_delegate;
  std::vector<std::shared_ptr<kit::Button>> m_nameButtons;
};

}  // namespace hl
