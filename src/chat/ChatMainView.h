#pragma once
// The visible body of a chat: its own bar with the peer's or the group's name, the
// message table (one section per message), the input bar with the file panel
// under it, the emoji keyboard and the recording overlays. It shows the messages
// its owner hands it and sends every user action to its delegate.
//
// It empties the shared input buffer when it is made and when it goes away, so the
// words of one chat never reach another. Made with create…(); owned by its screen;
// the delegate is weak. Main thread only (setVolumeIndex may be called from any
// thread).
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/ADTChatMessage.h"
#include "chat/ADTIMContacter.h"
#include "chat/ADTIMGroup.h"
#include "chat/ChatAudioTableViewCell.h"
#include "chat/ChatBubbleCells.h"
#include "chat/InputAndUploadView.h"
#include "chat/SelectEmojiScrollerView.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "ui/SpeCommonTableView.h"

namespace hl {

class RecordTipView;

class ChatMainViewDelegate {
 public:
  virtual ~ChatMainViewDelegate() = default;
  virtual void groupSet(const std::string& groupId) { (void)groupId; }
  virtual void backBtnClicked() {}
  // The contact of a one-to-one chat (nullopt when the store has none) or the group.
  virtual void onSeeCurrentInfo(const std::any& info) { (void)info; }
  virtual void sendMsgWith(const ADTChatMessage& message) { (void)message; }
  // Whether the owner takes texts at all (a view whose owner does not sends none).
  virtual bool sendsMessages() const { return false; }
  virtual void selectEmotionBtn() {}
  virtual void selectTakePhotoBtn() {}
  virtual void selectPhotoBtn() {}
  virtual void selectLocationBtn() {}
  virtual void onRemoveTipView() {}
  virtual void headImagePressed(const std::any& carried) { (void)carried; }
  virtual void headClicked(const std::string& chaterId) { (void)chaterId; }
  virtual void onSeeInfo(const std::string& msgId) { (void)msgId; }
  virtual void startRecord() {}
  virtual void cancenRecord() {}
  virtual void endRecordAndSend(const void* object) { (void)object; }
  virtual void ChatTextTableViewLongPressed(ChatTextTableViewCell& cell) { (void)cell; }
  virtual void ChatPictureTableViewCellLongPressed(ChatPictureTableViewCell& cell) { (void)cell; }
  virtual void ChatAudioTableViewCellLongPressed(ChatAudioTableViewCell& cell) { (void)cell; }
  // The failed icon of an own failed message's row was tapped.
  virtual void failedIconPressed(ChatBaseTableViewCell& cell) { (void)cell; }
  virtual void OnWatchFullScreenMap(const ADTChatMessage& message) { (void)message; }
  virtual void onSeeCurrentImageIdBigPic(const std::string& url) { (void)url; }
  virtual void OnEnterGroupSet() {}
};

class ChatMainView : public kit::View,
                     public kit::TableViewDataSource,
                     public kit::TableViewDelegate,
                     public InputAndUploadViewDelegate,
                     public SelectFileViewDelegate,
                     public SelectEmojiScrollerViewDelegate,
                     public ChatBaseTableViewCellDelegate,
                     public ChatTextTableViewCellDelegate,
                     public ChatPictureTableViewCellDelegate,
                     public ChatAudioTableViewCellDelegate,
                     public ChatAnswerAtTableViewCellDelagate {
 public:
  static constexpr double kEmojiKeyboardHeight = 216;
  static constexpr double kPanelShown = 80;
  static constexpr const char* kFriendInfoTitle = "好友资料";
  static constexpr const char* kClassInfoTitle = "班级资料";

  static std::shared_ptr<ChatMainView> createWithMsg(const kit::Rect& frame, const ADTChatMessage& msg);
  static std::shared_ptr<ChatMainView> createWithGroup(const kit::Rect& frame, const ADTIMGroup& group);
  explicit ChatMainView(const kit::Rect& frame);
  ~ChatMainView() override;

  // --- The list --------------------------------------------------------------------------------
  void setSourceDataAndRefreshView(const std::vector<ADTChatMessage>& messages);
  void AddSourceDataAndRefreshView(const std::vector<ADTChatMessage>& messages);
  void addNewMsg(const std::optional<ADTChatMessage>& message);
  // Messages that arrived together, in order: those whose local id the list does not
  // hold yet are added in one table update and the newest is scrolled into sight. (The
  // screen may have read them from the store after they were written and before they
  // were announced.)
  void addNewMsgs(const std::vector<ADTChatMessage>& messages);
  void reloadView();
  void reloadDeals();
  void scrollToBottom();
  // The message of the list and its first visible row (text, voice or picture) get the state.
  void updateCelllWithCid(const std::string& cid, int status);
  // The first visible picture row of the message gets its address.
  void updateFileCelllWithCid(const std::string& cid, const std::string& url);
  bool isNeedShowHeaderView(const ADTChatMessage& message) const;

  // --- Overlays and input ------------------------------------------------------------------------
  void setVolumeIndex(long index);
  void showLackOfTimeTipView();
  void removeTipView();
  void showSelectEmojiView();
  void hideSelectEmojiView();
  void hideKeyboard();
  void hideKeyBoard() override { hideKeyboard(); }
  // A touch on the background (the list's empty part included) ends editing.
  void touchesBegan(const kit::Touch& touch) override;
  void disEnableTouchInAudioBtn();
  void enablelickTouchInAudioBtn();
  void changeSkin();
  void setttingBtnClicked();

  // --- Layout --------------------------------------------------------------------------------------
  // The input bar and the table for a keyboard of `offset` points (0: none).
  void adjustInputView(bool appearing, double offset, double duration = 0.2);
  void keyboardWillShow(double height);
  void keyboardWillHidden();
  // The height of a message's row; fills its displayed text.
  double hightOfCell(ADTChatMessage& message) const;
  // Emoji codes the table knows replaced by their display names, in the start of the
  // text that is shown (at most the longest text kept from a peer).
  static std::string returnAnalyzedString(const std::string& text);

  // --- Parts -------------------------------------------------------------------------------------
  std::shared_ptr<ChatMainViewDelegate> m_delegate() const { return m_viewDelegate.lock(); }
  void setM_delegate(std::weak_ptr<ChatMainViewDelegate> delegate) { m_viewDelegate = std::move(delegate); }
  const std::shared_ptr<SpeCommonTableView>& m_table() const { return m_tableView; }
  std::vector<ADTChatMessage>& m_arrMsg() { return m_messages; }
  const std::optional<ADTChatMessage>& m_oppositeChater() const { return m_peer; }
  const std::optional<ADTIMGroup>& m_group() const { return m_chatGroup; }
  int m_lastKeyboardOffset() const { return m_keyboardOffset; }
  const std::shared_ptr<kit::Label>& chatTitle() const { return m_title; }
  const std::shared_ptr<InputAndUploadView>& m_input() const { return m_inputBar; }
  const std::shared_ptr<SelectFileView>& m_selectFileView() const { return m_panel; }
  const std::shared_ptr<SelectEmojiScrollerView>& m_selectEmojiView() const { return m_emoji; }
  const std::shared_ptr<kit::View>& m_tipView() const { return m_tip; }
  const std::shared_ptr<kit::ImageView>& m_navi() const { return m_bar; }
  const std::shared_ptr<kit::Button>& rightButton() const { return m_right; }
  bool isInputEmojiing() const { return m_emojiOn; }

  // --- Table -----------------------------------------------------------------------------------
  int numberOfSectionsInTableView(kit::TableView& table) override;
  int numberOfRowsInSection(kit::TableView& table, int section) override;
  std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) override;
  double heightForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) override;
  void didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) override;
  void scrollViewDidScroll(kit::ScrollView& scrollView) override;
  void scrollViewWillBeginDragging(kit::ScrollView& scrollView) override;

  // --- Input bar, panel, emoji keyboard ------------------------------------------------------------
  void setUploadAudioBtnWithState(bool selected) override;
  void setUploadPicBtnWithState(bool selected) override;
  bool takesComments() const override { return true; }
  void uploadComment(const std::string& text) override;
  bool isInputEmjiing() override { return m_emojiOn; }
  void setInputFlagToNo() override { m_emojiOn = false; }
  void startRecord() override;
  void cancenRecord() override;
  void endRecordAndSend(const void* object) override;
  void setAudioRecprdingTipViewStateIn(bool isIn) override;
  void selectEmotionBtn() override;
  void selectTakePhotoBtn() override;
  void selectPhotoBtn() override;
  void selectLocationBtn() override;
  void selectedOriEmoji(const std::string& picture, const std::string& code, int index) override;

  // --- Bubble rows -------------------------------------------------------------------------------
  void headImagePressed(const std::any& carried) override;
  void headClicked(const std::string& chaterId) override;
  void onSeeInfo(const std::string& msgId) override;
  void failedIconPressed(ChatBaseTableViewCell& cell) override;
  void ChatTextTableViewCellLongPressed(ChatTextTableViewCell& cell) override;
  void ChatPictureTableViewCellLongPressed(ChatPictureTableViewCell& cell) override;
  void ChatAudioTableViewCellLongPressed(ChatAudioTableViewCell& cell) override;
  void onSeeCurrentImageIdBigPic(const std::string& url) override;
  void OnWatchFullScreenMap(ChatPictureTableViewCell& cell) override;

 private:
  void build(bool group);
  void buildBarForPeer();
  void buildBarForGroup();
  double barBottom() const;
  void movePanel(double by);

  std::shared_ptr<InputAndUploadView> m_inputBar;
  std::shared_ptr<SelectFileView> m_panel;
  std::shared_ptr<kit::View> m_tip;
  std::shared_ptr<SelectEmojiScrollerView> m_emoji;
  std::shared_ptr<kit::ImageView> m_bar;
  bool m_emojiOn = false;
  std::weak_ptr<ChatMainViewDelegate> m_viewDelegate;
  std::optional<ADTChatMessage> m_peer;
  std::optional<ADTIMGroup> m_chatGroup;
  std::shared_ptr<SpeCommonTableView> m_tableView;
  std::vector<ADTChatMessage> m_messages;
  int m_keyboardOffset = 0;
  std::shared_ptr<kit::Label> m_title;
  std::shared_ptr<kit::Button> m_right;
};

}  // namespace hl
