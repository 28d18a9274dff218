#pragma once
// A row of the teacher class page: the class (or child) picture, a name, the class
// name below it for parents, the unread badge, an arrow and a hairline. Rows are 70
// points high. Filled from a chat group, or from a group member.
//
// Owned by its table. Main thread only.
#include <memory>
#include <string>

#include "chat/ADTIMContacter.h"
#include "chat/ADTIMGroup.h"
#include "kit/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
}  // namespace kit

namespace hl {

class LumoImageView;

class TeacherMainTableViewCell : public kit::TableViewCell {
 public:
  static constexpr double kRowHeight = 70;
  static constexpr const char* kDefaultChildImage = "defalut_child.jpg";
  // Shown before the class name of a class still under review; its first three
  // characters are red.
  static constexpr const char* kUnderReviewFormat = "未审核 ";

  explicit TeacherMainTableViewCell(std::string reuseIdentifier = {});

  // A class group: a teacher sees its name alone; others see the child's name (the
  // creator's for a teacher search) over the class name. The badge counts the
  // group's unread messages.
  void setCellData(const ADTIMGroup& group);
  // A member: its picture, its name and the unread count of the conversation with it.
  void setCellData(const ADTIMContacter& contact);

  // --- Parts (tests) ---------------------------------------------------------------------
  const std::shared_ptr<LumoImageView>& head() const { return m_head; }
  const std::shared_ptr<kit::Label>& name() const { return m_name; }
  const std::shared_ptr<kit::Label>& className() const { return m_className; }
  const std::shared_ptr<kit::ImageView>& numBg() const { return m_numBg; }
  const std::shared_ptr<kit::Label>& num() const { return m_num; }

 private:
  // The badge: the count written in decimal, hidden below 1.
  void showUnread(long count);

  std::shared_ptr<LumoImageView> m_head;
  std::shared_ptr<kit::Label> m_name;
  std::shared_ptr<kit::Label> m_className;
  std::shared_ptr<kit::ImageView> m_numBg;
  std::shared_ptr<kit::Label> m_num;
  std::shared_ptr<kit::ImageView> m_arrow;
  std::shared_ptr<kit::ImageView> m_separator;
};

}  // namespace hl
