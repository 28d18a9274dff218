#pragma once
// The contact picker of a new chat: the members of a class group, each opening a
// one-to-one chat (or, for a comment, the member to comment on). For now it is what
// the message centre and the teacher's class page need: a base screen made with the
// plain init or with a class group (and whether it picks for a comment), and
// pushed. The member list comes with the chat's own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <optional>
#include <utility>

#include "app/BaseViewController.h"
#include "chat/ADTIMGroup.h"

namespace hl {

class SelectContactToChatViewController : public BaseViewController {
 public:
  SelectContactToChatViewController() = default;
  // initWithGroup: and initWithGroup:WithIsComment:
  explicit SelectContactToChatViewController(ADTIMGroup group, bool isComment = false)
      : m_group(std::move(group)), m_isComment(isComment) {}

  const std::optional<ADTIMGroup>& group() const { return m_group; }
  bool isComment() const { return m_isComment; }

 private:
  std::optional<ADTIMGroup> m_group;
  bool m_isComment = false;
};

}  // namespace hl
