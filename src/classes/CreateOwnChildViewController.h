#pragma once
// A parent's student form on the class server: creating a student, or changing the
// name and picture of the child of one class group. "保存" uploads the child with
// the picked picture; once accepted the other screens hear the classes changed, and
// a second after any answer the screen goes back to the tab bar.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/TabbarBaseViewController.h"
#include "chat/ADTIMGroup.h"
#include "kit/foundation/Json.h"
#include "kit/ui/ImagePickerController.h"
#include "ui/LumoImageView.h"

namespace hl {

// The screen's delegate; the screen tells it nothing.
class CreateOwnChildViewControllerDelegate {
 public:
  virtual ~CreateOwnChildViewControllerDelegate() = default;
};

class CreateOwnChildViewController : public TabbarBaseViewController, public kit::ImagePickerControllerDelegate {
 public:
  static constexpr const char* kCreateTitle = "创建学员";
  static constexpr const char* kChangeTitle = "修改资料";
  static constexpr const char* kSavedTip = "已保存";
  static constexpr const char* kFailedTip = "保存失败";
  static constexpr const char* kRefreshClassNotification = "KEY_REFRESH_CLASS";
  static constexpr double kBackDelay = 1.0;

  // init: a new student.
  CreateOwnChildViewController() = default;
  // initWith: changes the child of the given class group.
  explicit CreateOwnChildViewController(ADTIMGroup initWith) : m_group(std::move(initWith)) {}

  // The title: "修改资料" for a group, else "创建学员", in black, and the form.
  void viewDidLoad() override;
  void touchesBegan(const kit::Touch& touch) override;
  bool textFieldShouldBeginEditing(kit::TextField& field) override;

  // --- Actions -------------------------------------------------------------------------------------
  void pictureBtnClicked();
  void saveBtnClicked();
  void didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) override;
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;

  const std::shared_ptr<kit::TextField>& childName() const { return m_childName; }
  const std::shared_ptr<kit::Button>& saveBtn() const { return m_saveBtn; }
  // The clear button over the picture that opens the picture sheet.
  const std::shared_ptr<kit::Button>& pictureBtn() const { return m_pictureBtn; }
  const std::optional<std::string>& m_path() const { return m_picturePath; }

  void setM_Delegate(std::weak_ptr<CreateOwnChildViewControllerDelegate> delegate) { m_Delegate = std::move(delegate); }
  std::shared_ptr<CreateOwnChildViewControllerDelegate> delegate() const { return m_Delegate.lock(); }
  const std::optional<ADTIMGroup>& group() const { return m_group; }
  // Refills the stored class groups from a class-group list, as the class screen
  // does; nothing here sends it.
  static void saveIMContactsWith(const kit::Json& data);

 private:
  // Moves the form by `dy` points in the keyboard's time.
  void moveForm(double dy);

  std::optional<ADTIMGroup> m_group;
  std::weak_ptr<CreateOwnChildViewControllerDelegate> m_Delegate;
  std::optional<std::string> m_picturePath;
  std::shared_ptr<LumoImageView> m_picture;
  std::shared_ptr<kit::Button> m_pictureBtn;
  std::shared_ptr<kit::TextField> m_childName;
  std::shared_ptr<kit::Button> m_saveBtn;
  bool m_lifted = false;
};

}  // namespace hl
