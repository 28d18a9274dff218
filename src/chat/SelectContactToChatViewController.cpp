#include "chat/SelectContactToChatViewController.h"

#include <utility>

#include "chat/AskQuestionViewController.h"
#include "chat/ChatMainViewController.h"
#include "contacts/ADT_JoinedFriendInfo.h"
#include "contacts/AddFriendListDTO.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "scores/CommentDetailViewController.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/LumoImageView.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl {
namespace {

std::int64_t contactPickerChildId(const std::string& text) {
  try {
    return text.empty() ? 0 : std::stoll(text);
  } catch (const std::exception&) {
    return 0;
  }
}

// The one-to-one chat record of a member of the group. The members are stored with
// their platform user ids; the chat addresses the user's chat id.
ADTChatMessage contactPickerChatWith(const ADTIMContacter& member) {
  ADTChatMessage record;
  record.m_chatId = ADTChatMessage::chatIdForUser(member.m_strId);
  record.m_oppositeChaterId = record.m_chatId;
  record.m_strOppositeSideName = member.m_strName;
  record.m_groupId = member.m_strGroupId;
  record.m_childId = contactPickerChildId(member.m_strChildId);
  return record;
}

// What a row calls a member the group's own record leaves nameless (a teacher has no
// child's name): the class list's name for its creator, else the name the class's member
// list or the friend list gives, else the member's phone number.
std::string contactPickerShownName(const ADTIMContacter& member, const ADTIMGroup& group) {
  if (!member.m_strName.empty()) return member.m_strName;
  if (!member.m_strId.empty() && member.m_strId == group.m_strCreaterId && !group.m_strCreaterName.empty()) {
    return group.m_strCreaterName;
  }
  for (const AddFriendListDTO& row : sqliteADO::getMemberInfoWith(member.m_strId)) {
    if (!row.friendName.value_or("").empty()) return *row.friendName;
  }
  const ADT_JoinedFriendInfo known = sqliteADO::querySomeoneFriendInfoFromFriendTable(member.m_strId);
  if (!known.m_strNickName.value_or("").empty()) return *known.m_strNickName;
  return known.m_strFriendPhone.value_or("");
}

}  // namespace

// --- The row -------------------------------------------------------------------------------------

SelectContactToChatTableViewCell::SelectContactToChatTableViewCell()
    : kit::TableViewCell(kit::TableViewCellStyle::Default, kReuseIdentifier) {
  setSelectionStyle(kit::CellSelectionStyle::None);
  m_avatar = std::make_shared<LumoImageView>(kit::Rect(15, 15, 40, 40));
  contentView()->addSubview(m_avatar);
  m_name = std::make_shared<kit::Label>(kit::Rect(m_avatar->frame().maxX() + 20, 25, 200, 20));
  m_name->setTextAlignment(kit::TextAlignment::Left);
  m_name->setTextColor(kit::Color::black());
  m_name->setFont(kit::Font::system(20));
  contentView()->addSubview(m_name);
  m_badge = std::make_shared<kit::ImageView>(kit::Rect(250, 12, 40, 40));
  m_badge->setImage(kit::Image::named("unreadBg"));
  m_count = std::make_shared<kit::Label>(m_badge->bounds());
  m_count->setTextAlignment(kit::TextAlignment::Center);
  m_count->setTextColor(kit::Color::whiteColor());
  m_count->setFont(kit::Font::system(12));
  m_badge->addSubview(m_count);
  contentView()->addSubview(m_badge);
  auto arrow = std::make_shared<kit::ImageView>(kit::Rect(285, 23, 11, 20));
  arrow->setImage(kit::Image::named("cell_right"));
  contentView()->addSubview(arrow);
  m_sep = std::make_shared<kit::ImageView>(kit::Rect(0, SelectContactToChatViewController::kRowHeight - 1, 320, 1));
  m_sep->setImage(kit::Image::named("classDetailSep"));
  contentView()->addSubview(m_sep);
}

void SelectContactToChatTableViewCell::setValueData(const ADTIMContacter& member) {
  m_avatar->setImageForAllSDK(LoginUserUtil::imageOfUserWith(member.m_strId), kit::Image::named("avatar_0"));
  m_name->setText(member.m_strName);
  m_sep->setFrame({0, 69, kit::Screen::mainBounds().width(), 1});
  ADTChatMessage chat = contactPickerChatWith(member);
  const std::int32_t unread = sqliteADO::numOfUnreadedMessageWithMsg(chat);
  m_count->setText(std::to_string(static_cast<long>(unread)));
  m_badge->setHidden(unread == 0);
  m_count->setHidden(unread == 0);
}

// --- Creation and life cycle ---------------------------------------------------------------------

SelectContactToChatViewController::SelectContactToChatViewController()
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Plain, true, false, false) {}

SelectContactToChatViewController::SelectContactToChatViewController(ADTIMGroup group, bool isComment)
    : SpeRefreshAndLoadViewController(kit::TableViewStyle::Plain, true, false, false),
      m_isComment(isComment),
      m_group(std::move(group)) {}

SelectContactToChatViewController::~SelectContactToChatViewController() {
  IMServerManager::sharedInstance().releaseIMDelegate(this);
}

void SelectContactToChatViewController::viewDidLoad() {
  SpeRefreshAndLoadViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::rgb255(248, 248, 240));
  auto self = std::static_pointer_cast<SelectContactToChatViewController>(shared_from_this());
  tableView()->setSeparatorStyle(kit::TableViewSeparatorStyle::None);
  tableView()->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
  tableView()->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
  m_sendButtonShown = !m_isComment && LoginUserUtil::isTeacher() && m_group && !m_group->m_arrMember.empty();
  if (m_sendButtonShown) {
    m_rightBtn->setBackgroundImage(kit::Image::named("sendgroupMsg"));
    m_rightBtn->setFrame({230, 10, 70, 24});
    std::weak_ptr<SelectContactToChatViewController> weak = self;
    m_rightBtn->addAction(kit::controlEvent::TouchUpInside, [weak](kit::Control&) {
      if (auto screen = weak.lock()) screen->sendMsgBtnClicked();
    });
  } else {
    m_rightBtn->setHidden(true);
  }
}

void SelectContactToChatViewController::viewWillAppear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillAppear(animated);
  setTitle(m_isComment ? kCommentTitle : kChatTitle);
  IMServerManager::sharedInstance().setIMDelegate(std::static_pointer_cast<SelectContactToChatViewController>(
      shared_from_this()));
  loadMembers();
}

void SelectContactToChatViewController::viewWillDisappear(bool animated) {
  SpeRefreshAndLoadViewController::viewWillDisappear(animated);
  IMServerManager::sharedInstance().releaseIMDelegate(this);
}

// --- Loading -------------------------------------------------------------------------------------

void SelectContactToChatViewController::requestData(bool firstPage) {
  (void)firstPage;
  loadMembers();
}

void SelectContactToChatViewController::loadMembers() {
  m_members = m_group ? sqliteADO::queryAllContactFromDBWith(m_group->m_strGroupId) : std::vector<ADTIMContacter>{};
  for (ADTIMContacter& member : m_members) member.m_strName = contactPickerShownName(member, *m_group);
  if (m_members.empty()) PubllicMaskViewHelper::showTipViewWith(kNoContacts, tableView(), 1);
  reloadOnNextTurn();
}

void SelectContactToChatViewController::reloadOnNextTurn() {
  std::weak_ptr<SelectContactToChatViewController> weak =
      std::static_pointer_cast<SelectContactToChatViewController>(shared_from_this());
  kit::RunLoop::main().post([weak] {
    if (auto screen = weak.lock()) screen->reloadDeals();
  });
}

void SelectContactToChatViewController::onReceivedNewMessageCallback(const ADTChatMessage& message) {
  (void)message;
  reloadOnNextTurn();
}

void SelectContactToChatViewController::onReceivedNewMessagesCallback(const std::vector<ADTChatMessage>& messages) {
  if (!messages.empty()) reloadOnNextTurn();
}

void SelectContactToChatViewController::sendMsgBtnClicked() {
  if (!m_group) return;
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<AskQuestionViewController>(*m_group), true);
  }
}

// --- The list ------------------------------------------------------------------------------------

int SelectContactToChatViewController::numberOfRowsInSection(kit::TableView& table, int section) {
  (void)table;
  (void)section;
  return static_cast<int>(m_members.size());
}

std::shared_ptr<kit::TableViewCell> SelectContactToChatViewController::cellForRowAtIndexPath(
    kit::TableView& table, const kit::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<SelectContactToChatTableViewCell>(
      table.dequeueReusableCell(SelectContactToChatTableViewCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<SelectContactToChatTableViewCell>();
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(m_members.size())) {
    cell->setValueData(m_members[static_cast<std::size_t>(indexPath.row)]);
  }
  return cell;
}

double SelectContactToChatViewController::heightForRowAtIndexPath(kit::TableView& table,
                                                                  const kit::IndexPath& indexPath) {
  (void)table;
  (void)indexPath;
  return kRowHeight;
}

void SelectContactToChatViewController::didSelectRowAtIndexPath(kit::TableView& table,
                                                                const kit::IndexPath& indexPath) {
  table.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_members.size())) return;
  const ADTIMContacter member = m_members[static_cast<std::size_t>(indexPath.row)];
  auto navigation = navigationController();
  if (!navigation) return;
  if (m_isComment) {
    navigation->pushViewController(std::make_shared<CommentDetailViewController>(member), true);
    return;
  }
  // The signed-in user's own row: no chat with oneself. Compared by user id, which is
  // what the member rows hold; the login account would never match one.
  if (member.m_strId == LoginUserUtil::remoteId() ||
      ADTChatMessage::chatIdForUser(member.m_strId) == ADTChatMessage::chatIdForUser(LoginUserUtil::remoteId())) {
    PubllicMaskViewHelper::showTipViewWith(kNotYourself, view(), 1);
    return;
  }
  navigation->pushViewController(std::make_shared<ChatMainViewController>(contactPickerChatWith(member)), true);
}

void SelectContactToChatViewController::setRowsViewZoomWithHeader(ClassContactHeaderView& header) {
  if (!header.group()) return;
  const ADTIMGroup& group = *header.group();
  ADTChatMessage record;
  record.m_chatType = ADTChatMessage::kChatGroup;
  record.m_oppositeChaterId = group.m_strGroupId;
  record.m_chatId = group.m_strGroupId;
  record.m_groupId = group.m_strGroupId;
  record.m_strOppositeSideName = group.m_strGroupName;
  if (auto navigation = navigationController()) {
    navigation->pushViewController(std::make_shared<ChatMainViewController>(std::move(record)), true);
  }
}

void SelectContactToChatViewController::defaultGroupBtnClicked(kit::Button& sender) {
  (void)sender;
  setTitle(kContactsTab);
  if (defaultGroupBtn) defaultGroupBtn->setBackgroundColor(kit::Color::rgb255(20, 136, 220));
  if (allGroupBtn) allGroupBtn->setBackgroundColor(kit::Color::whiteColor());
  if (createNewGroupBtn) createNewGroupBtn->setHidden(true);
}

void SelectContactToChatViewController::allGroupBtnClicked(kit::Button& sender) {
  (void)sender;
  setTitle(kGroupsTab);
  if (allGroupBtn) allGroupBtn->setBackgroundColor(kit::Color::rgb255(20, 136, 220));
  if (defaultGroupBtn) defaultGroupBtn->setBackgroundColor(kit::Color::whiteColor());
  if (createNewGroupBtn) createNewGroupBtn->setHidden(false);
}

}  // namespace hl
