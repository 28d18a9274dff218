#pragma once
// The "我的班级" page: the user's class groups on the class server, one row each,
// fetched on every appearance and on a pull-down. A fetch refills the local class
// groups and their members; a row opens the teacher's class page; the bar's buttons
// open the settings and the class (or student) form. While on screen the page is
// the chat bridge's delegate so that new messages refresh the unread badges.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "app/SpeRefreshAndLoadViewController.h"
#include "chat/ADTIMGroup.h"
#include "chat/IMServerManager.h"
#include "classes/CreateClassViewController.h"
#include "classes/CreateOwnChildViewController.h"
#include "kit/foundation/Json.h"
#include "kit/ui/Button.h"

namespace hl {

class TeacherMainViewController : public SpeRefreshAndLoadViewController,
                                  public IMServerManagerDelegate,
                                  public CreateClassViewControllerDelegate,
                                  public CreateOwnChildViewControllerDelegate {
 public:
  static constexpr const char* kTitle = "我的班级";
  static constexpr const char* KEY_REFRESH_CLASS = "KEY_REFRESH_CLASS";
  // How long the refresh animation stays after an answer.
  static constexpr double kEndRefreshDelay = 1.0;
  static constexpr const char* kCellIdentifier = "TeacherMainTableViewCell";

  // --- Creation and life cycle -------------------------------------------------------------
  // A pull-down list without load-more and without automatic refresh; the bottom bar
  // only for users who are not teachers.
  TeacherMainViewController();
  // Title, colours, the table, the bar's buttons.
  void viewDidLoad() override;
  // Becomes the chat bridge's delegate and starts the pull-down refresh.
  void viewWillAppear(bool animated) override;
  // Observes KEY_REFRESH_CLASS while on screen.
  void viewDidAppear(bool animated) override;
  // Stops being the chat bridge's delegate.
  void viewWillDisappear(bool animated) override;

  // --- The list --------------------------------------------------------------------------------
  // Fetches the class groups (every page is the whole list).
  void requestData(bool firstPage) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;
  // Opens the teacher's page of the row's class group.
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- Bar buttons ---------------------------------------------------------------------------
  // Opens the settings.
  void settingBtnClicked() override;
  // Opens the class form (teachers) or the student form (others), with the page as
  // its delegate.
  void createClassBtnClicked();
  std::shared_ptr<kit::Button> createClassBtn() const { return m_createClassBtn; }

  // --- Refreshes from elsewhere ----------------------------------------------------------------
  void onReceivedNewMessageCallback(const ADTChatMessage& message) override;
  // One reload for messages that arrived together.
  void onReceivedNewMessagesCallback(const std::vector<ADTChatMessage>& messages) override;
  void OnRefreshSettingView();

  // Stores a class-list answer as the page's refresh does: the stored groups and
  // members give way to the listed classes, each with its members. False (and
  // nothing changed) for an answer that is no class list.
  static bool storeClassGroups(const kit::Json& answer);

  std::vector<ADTIMGroup> m_arrClassGroup;
  bool isSearchTeacher = false;

 private:
  void didReceiveClassGroups(const kit::Json& answer);
  // Ends the refresh animation kEndRefreshDelay seconds on.
  void endRefreshLater();
  void reloadTableOnMain();

  std::shared_ptr<kit::Button> m_createClassBtn;
};

}  // namespace hl
