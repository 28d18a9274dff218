#pragma once
// The address book of the signed-in user, made with init and pushed with the
// opener as its mDelegate. Built so far: its class side. The "班级" tab shows the
// class tab (ClassView) with the user's managed and joined classes, fetched each
// time the screen is about to show with the tab picked and each time the tab is
// picked, kept in the local class tables, searched locally, and opened as class
// chats; the right bar button shows the class panel (ClassSettingView) that leads
// to finding classes. The friends side comes with the contacts' own work.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "app/BaseViewController.h"
#include "classes/ClassSettingView.h"
#include "classes/ClassView.h"

namespace hl {

class ContactsViewController : public BaseViewController,
                               public ClassViewDelegate,
                               public ClassSettingViewDelegate {
 public:
  static constexpr int kMaxSearchLength = 100;  // UTF-16 units

  ContactsViewController();
  ~ContactsViewController() override;

  std::weak_ptr<BaseViewControllerDelegate> mDelegate;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // --- The tabs ---------------------------------------------------------------------------------
  void classBtnAction();
  void friendBtnAction();
  bool isClassTabShowing() const { return m_isClassTab; }
  const std::shared_ptr<kit::Button>& classBtn() const { return m_classBtn; }
  const std::shared_ptr<kit::Button>& friendBtn() const { return m_friendBtn; }

  // --- The class tab -------------------------------------------------------------------------------
  const std::shared_ptr<ClassView>& classView();
  const std::shared_ptr<ClassSettingView>& classSettingView();
  // Fetches the user's classes when the class tab is showing.
  void initData();
  void parseJoinedClassroomListReturnData(const kit::Json& answer);
  // The right bar button: shows the class panel.
  void rightBtnAction();
  void settingBtnClicked() override { rightBtnAction(); }
  void hiddenKeyboardBtnAction(kit::Button& sender) override;

  // --- ClassViewDelegate ------------------------------------------------------------------------------
  void textFieldDidBeginEditingClassViewDelegate(kit::TextField& textField) override;
  std::optional<bool> textFieldShouldReturnClassViewDelegate(kit::TextField& textField) override;
  void tableViewClassViewDelegate(kit::TableView& tableView, const kit::IndexPath& didSelectRowAtIndexPath) override;
  void requestDataClassViewDelegate(bool isRefresh) override;
  void waitauditListBtnActionClassViewDelegate(kit::Control* sender) override;
  void searchBtnActionClassViewDelegate(kit::Button& sender, kit::TextField& searchTextField) override;

  // --- ClassSettingViewDelegate -------------------------------------------------------------------------
  void creatClassBtnActionDelegate(kit::Button& sender) override;
  void searchClassBtnActionDelegate(kit::Button& sender) override;
  void backgroundBtnActionDelegate(kit::Button& sender) override;

 private:
  // The local class search: the managed and joined classes matching `text`.
  void searchClasses(const std::string& text);
  void fetchClasses(bool fromPullDown);

  bool m_isClassTab = false;
  std::shared_ptr<kit::Button> m_friendBtn;
  std::shared_ptr<kit::Button> m_classBtn;
  std::shared_ptr<ClassView> m_classView;
  std::shared_ptr<ClassSettingView> m_classSettingView;
  std::weak_ptr<kit::TextField> m_editingField;
};

}  // namespace hl
