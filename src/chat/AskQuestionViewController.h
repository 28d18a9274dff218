#pragma once
// The class group-send screen: one text, one picture and one voice note composed
// together and sent, each as its own message, through the chat bridge. A teacher
// sends to the class group and has a second tab with the group's history; a parent
// sends one-to-one to the class's creator and may switch the class from the bar.
//
// The voice note is recorded through the bridge's recorder, so it goes out as the
// chat's own voice messages do. "发送完毕" shows only when the bridge took every
// message; otherwise "发送失败". Sending makes the recipient's conversation the
// bridge's current one for the while; the screen puts the previous one back when it
// goes away.
//
// Owned by the navigation controller that shows it. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/TabbarBaseViewController.h"
#include "chat/ADTChatMessage.h"
#include "chat/ADTIMGroup.h"
#include "chat/ChatMainView.h"
#include "chat/IMServerManager.h"
#include "chat/SendMsgView.h"
#include "kit/ui/ImagePickerController.h"
#include "kit/ui/ScrollView.h"

namespace hl {

class RecordTipView;

class AskQuestionViewController : public TabbarBaseViewController,
                                  public SendMsgViewDelegate,
                                  public IMServerManagerDelegate,
                                  public kit::ImagePickerControllerDelegate {
 public:
  static constexpr const char* kTitle = "群发消息";
  static constexpr const char* kComposeTab = "群发消息";
  static constexpr const char* kHistoryTab = "群发记录";
  static constexpr const char* kNothing = "未输入信息";
  static constexpr const char* kSent = "发送完毕";
  static constexpr const char* kFailed = "发送失败";
  static constexpr const char* kPictureTitle = "上传图片";

  // --- Creation and life cycle ------------------------------------------------------------------
  // initWith: the class group to send to.
  explicit AskQuestionViewController(ADTIMGroup group) : m_currentGroup(std::move(group)) {}
  ~AskQuestionViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // A touch on the background closes the keyboard.
  void touchesBegan(const kit::Touch& touch) override;

  const ADTIMGroup& currentGroup() const { return m_currentGroup; }
  const ADTChatMessage& m_currentMsg() const { return m_record; }
  const std::shared_ptr<SendMsgView>& m_sendView() const { return m_compose; }
  const std::shared_ptr<ChatMainView>& m_chatView() const { return m_history; }
  const std::shared_ptr<kit::ScrollView>& m_scroller() const { return m_pager; }
  const std::shared_ptr<kit::Button>& leftBtn() const { return m_leftTab; }
  const std::shared_ptr<kit::Button>& rightBtn() const { return m_rightTab; }
  const std::shared_ptr<kit::Button>& m_currentClassNameBtn() const { return m_classButton; }
  const std::optional<std::string>& m_picFilePath() const { return m_picture; }
  const std::optional<std::string>& m_audioFilePath() const { return m_voice; }
  std::int32_t m_duration() const { return m_seconds; }

  // --- Tabs and the class choice -------------------------------------------------------------
  void switchClicked(kit::Button& sender);
  void chooseClass();
  void selectClass(const ADTIMGroup& group);

  // --- The composing page's reports ----------------------------------------------------------
  void OnSendAllMsg() override;
  void OnSelectPic() override;
  void OnDeleteCurrentPicPath() override { m_picture.reset(); }
  void startRecord() override;
  void cancenRecord() override;
  void endRecordAndSend(const void* msg) override;
  void deleteFilePath() override { m_voice.reset(); }
  void setAudioRecprdingTipViewStateIn(bool isIn) override;
  void levelMeterChanged(float level) override;

  void didFinishPickingMediaWithInfo(kit::ImagePickerController& picker, const MediaInfo& info) override;
  void imagePickerControllerDidCancel(kit::ImagePickerController& picker) override;

 private:
  void buildTeacherTabs(double top);
  void buildClassButton();
  void fillRecord();
  // Fills, sends and stores one kind; true when the bridge took it.
  bool sendOne(std::int32_t contentType, const std::string& text);
  void removeRecordTip();

  bool m_teacher = false;
  std::shared_ptr<kit::Button> m_leftTab;
  std::shared_ptr<kit::Button> m_rightTab;
  std::shared_ptr<kit::Button> m_classButton;
  std::shared_ptr<kit::ImageView> m_arrow;
  std::shared_ptr<kit::ScrollView> m_pager;
  std::shared_ptr<SendMsgView> m_compose;
  std::shared_ptr<RecordTipView> m_recordView;
  std::int32_t m_seconds = 0;
  std::optional<std::string> m_picture;
  std::optional<std::string> m_voice;
  ADTChatMessage m_record;
  ADTIMGroup m_currentGroup;
  std::shared_ptr<ChatMainView> m_history;
  // The bridge's conversation before the first send, put back on leaving.
  std::optional<std::shared_ptr<im::QuvConversation>> m_previousConversation;
};

}  // namespace hl
