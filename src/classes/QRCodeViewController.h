#pragma once
// The class invitation screen ("班级邀请"): for one of the teacher's classes the QR
// code and invitation text the platform makes, a chooser to switch class, saving
// the code to the photo album, copying the text, and "邀请审核", the platform's page
// of join requests for all his classes at once. The classes come from the local
// store, read once when the view loads.
//
// Owned by the navigation controller. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/TabbarBaseViewController.h"
#include "classes/MyClassListDTO.h"
#include "kit/foundation/Json.h"
#include "kit/ui/AlertView.h"
#include "ui/LumoImageView.h"

namespace kit {
class ScrollView;
class TextView;
}  // namespace kit

namespace hl {

class QRCodeViewController : public TabbarBaseViewController, public kit::AlertViewDelegate {
 public:
  static constexpr const char* kTitle = "班级邀请";
  static constexpr const char* kNoClassMsg = "您还没有班级";
  static constexpr const char* kInviteTitle = "邀请审核";
  static constexpr const char* kSwitchTitle = "切换";
  static constexpr const char* kExplainText = "家长扫描二维码即可输入资料加入班级\n或者复制下面的内容发送给家长";
  static constexpr const char* kSaveTitle = "保存到手机";
  static constexpr const char* kSavedMessage = "二维码保存成功";
  static constexpr const char* kCopyTitle = "复制内容";
  static constexpr const char* kCopiedMessage = "内容已复制到剪贴板";
  static constexpr const char* kOkTitle = "好的";
  static constexpr const char* kFailedImageName = "QRCodeFailed.jpg";
  static constexpr const char* kNetworkFailedTip = "请求失败，请检查网络。";
  static constexpr const char* kLinkMark = "http://";
  static constexpr double kNameRowY = 64;
  static constexpr double kNameRowHeight = 30;
  static constexpr double kPageTop = 94;
  static constexpr double kChooserRowHeight = 44;
  static constexpr double kChooserMaxHeight = 264;

  // The invitation text split at its first "http://": the words before it, and the
  // link ("http://" and what follows up to a second "http://"). A text without
  // "http://" is all words and an empty link.
  struct InvitationText {
    std::string words;
    std::string link;
  };
  static InvitationText splitInvitationText(const std::string& text);
  // What "复制内容" puts on the pasteboard: the words, a blank and the link; the words
  // alone when there is no link.
  static std::string copyTextFor(const InvitationText& text);
  // The chooser's height for a number of classes: 44 a class, 264 from six on.
  static double chooserHeightFor(std::size_t classCount);

  QRCodeViewController() = default;

  void viewDidLoad() override;

  // --- Actions ---------------------------------------------------------------------------------
  void requestClazzQrcode(const std::string& classroomId);
  void requestClazzQrcodeFailed();
  void swiBtnClcik();
  void inviteBtnClick();
  void savePicBtnClick();
  void imageSavedToPhotosAlbum(const std::optional<std::string>& error);
  void copyBtnClick();

  // --- The chooser -----------------------------------------------------------------------------
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table,
                                                            const kit::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& indexPath) override;

  // --- The code picture ------------------------------------------------------------------------
  void imageViewLoadedImage(LumoImageView& imageView) override;

  // --- State and parts -------------------------------------------------------------------------
  const std::vector<MyClassListDTO>& classroomListArr() const { return m_classroomListArr; }
  const MyClassListDTO& dto() const { return m_dto; }
  const std::string& classroomIds() const { return m_classroomIds; }
  const std::shared_ptr<kit::ScrollView>& backView() const { return m_backView; }
  const std::shared_ptr<kit::Label>& nameLbl() const { return m_nameLbl; }
  const std::shared_ptr<kit::View>& tableviewview() const { return m_tableviewview; }
  const std::shared_ptr<kit::TableView>& switchTableview() const { return m_switchTableview; }
  const std::shared_ptr<LumoImageView>& imageView() const { return m_imageView; }
  const std::shared_ptr<kit::Button>& savePicBtn() const { return m_savePicBtn; }
  const std::shared_ptr<kit::Label>& httplbl() const { return m_httplbl; }
  const std::shared_ptr<kit::TextView>& downloadLbl() const { return m_downloadLbl; }
  const std::shared_ptr<kit::Button>& copyBtn() const { return m_copyBtn; }
  const std::shared_ptr<kit::Button>& inviteBtn() const { return m_inviteBtn; }
  const std::shared_ptr<kit::Button>& switchBtn() const { return m_switchBtn; }
  // Whether the code of the class shown has loaded (saving needs one).
  bool isCodeLoaded() const { return m_codeLoaded; }

 private:
  void showQrcodeAnswer(const kit::Json& data);
  void showAlert(const char* title, const char* message);

  std::vector<MyClassListDTO> m_classroomListArr;
  MyClassListDTO m_dto;
  std::string m_classroomIds;
  std::string m_requestedClassId;
  bool m_codeLoaded = false;
  std::shared_ptr<kit::ScrollView> m_backView;
  std::shared_ptr<kit::Label> m_nameLbl;
  std::shared_ptr<kit::View> m_tableviewview;
  std::shared_ptr<kit::TableView> m_switchTableview;
  std::shared_ptr<LumoImageView> m_imageView;
  std::shared_ptr<kit::Label> m_explainLbl;
  std::shared_ptr<kit::Button> m_savePicBtn;
  std::shared_ptr<kit::Label> m_httplbl;
  std::shared_ptr<kit::TextView> m_downloadLbl;
  std::shared_ptr<kit::Button> m_copyBtn;
  std::shared_ptr<kit::Button> m_inviteBtn;
  std::shared_ptr<kit::Button> m_switchBtn;
};

}  // namespace hl
