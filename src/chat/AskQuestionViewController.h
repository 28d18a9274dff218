#pragma once
// The class group-send screen: a text, a picture and a voice note sent together to
// one class group (teachers) or to the class's creator (parents). For now it is
// what the main tab bar's more-functions menu needs: a tab-page screen made with
// its group and pushed. Composing and sending come with the chat's own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <utility>

#include "app/TabbarBaseViewController.h"
#include "chat/ADTIMGroup.h"

namespace hl {

class AskQuestionViewController : public TabbarBaseViewController {
 public:
  // initWith: the class group to send to.
  explicit AskQuestionViewController(ADTIMGroup group) : m_currentGroup(std::move(group)) {}

  const ADTIMGroup& currentGroup() const { return m_currentGroup; }

 private:
  ADTIMGroup m_currentGroup;
};

}  // namespace hl
