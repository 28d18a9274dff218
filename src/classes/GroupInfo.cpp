/*
 * Builds the command dictionaries for temporary groups and carries out the steps that follow their
 * answers. Each builder starts from command, which supplies the shared keys, and adds its own;
 * posting is left to the caller. The rest replaces the stored self-made groups in one transaction,
 * finds the current user among a group's members, sends the creation notice and returns from a
 * dissolved group's screen. Refusals come back as false or null.
 */
#include "classes/GroupInfo.h"

#include "chat/ADTChatMessage.h"
#include "chat/IMServerManager.h"
#include "kit/foundation/Log.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ViewController.h"
#include "platform/ZUVEncrypt.h"
#include "store/LoginUserUtil.h"
#include "store/sqliteADO.h"
#include "ui/PubllicMaskViewHelper.h"

namespace hl::groups {

// --- Commands ----------------------------------------------------------------------------------

kit::Json command(const std::string& name) {
  // The token is read and enciphered on every call, so a form should be built when it is sent and
  // not kept across a change of login.
  return {{"commandtype", name},
          {"extend", ZUVEncrypt::extendDES(LoginUserUtil::accessToken())},
          {"origin", "l76s73w82"}};
}

kit::Json findGroupList() { return command("findGroupList"); }

kit::Json getTempGroupDetail(const std::string& groupId) {
  kit::Json form = command("getTempGroupDetail");
  // Spelled "groupid" here but "groupId" in getClassMembers and addOrDeleteTempGroupMembers; the
  // tests hold the spellings apart.
  form["groupid"] = groupId;
  return form;
}

kit::Json tempGroupCreate(const std::string& name, const std::string& desc, const std::string& memberList) {
  kit::Json form = command("tempGroupCreate");
  form["groupname"] = name;
  form["groupDesc"] = desc;
  form["memberlist"] = memberList;
  return form;
}

kit::Json tempGroupModify(const std::string& groupId, const std::string& name) {
  kit::Json form = command("tempGroupModify");
  form["groupid"] = groupId;
  form["groupname"] = name;
  return form;
}

kit::Json tempGroupIntroductionModify(const std::string& groupId, const std::string& introduction) {
  kit::Json form = command("tempGroupIntroductionModify");
  form["groupid"] = groupId;
  form["groupIntroduction"] = introduction;
  return form;
}

kit::Json exitTempGroup(const std::string& groupId) {
  kit::Json form = command("exitTempGroup");
  form["groupid"] = groupId;
  return form;
}

kit::Json getClassOrgs() { return command("getClassOrgs"); }

kit::Json getClassMembers(const std::string& classroomId) {
  kit::Json form = command("getClassMembers");
  form["classroomId"] = classroomId;
  // Sent although empty: the key is part of the command.
  form["groupId"] = "";
  return form;
}

kit::Json addOrDeleteTempGroupMembers(const std::string& groupId, const std::string& memberList) {
  kit::Json form = command("addOrDeleteTempGroupMembers");
  form["groupId"] = groupId;
  form["addGroupMemberIDs"] = memberList;
  return form;
}

bool replaceSelfMadeGroups(const std::vector<ADTIMGroup>& groups) {
  std::size_t removed = 0;
  const bool replaced = sqliteADO::transaction([&] {
    // Reset inside the block, so a repeated run would count from zero again.
    removed = 0;
    for (const ADTIMGroup& stored : sqliteADO::queryAllGroupFromDB()) {
      // Class groups are passed over here. For the same reason the new records need
      // isSelfCreateGroup set, or the next replacement would leave them behind.
      if (!stored.isSelfCreateGroup) continue;
      if (!sqliteADO::deleteGroupWith(stored.m_strGroupId)) return false;
      ++removed;
    }
    for (const ADTIMGroup& group : groups) {
      if (!sqliteADO::saveGroupToDB(group)) return false;
    }
    return true;
  });
  // An empty list from the platform empties the user's own groups: worth a line
  // when someone asks where they went.
  if (replaced && groups.empty() && removed > 0) {
    kit::log::info("groups: the platform lists no group; ", removed, " stored self-made group(s) removed");
  }
  return replaced;
}

// --- Rules ---------------------------------------------------------------------------------------

const AddGroupStuModel* ownEntry(const GroupInfo& group) {
  // The result points into memArr, so it is valid only while that list lives and is not resized.
  if (!group.memArr) return nullptr;
  const std::string me = LoginUserUtil::remoteId();
  // Without this a logged-out user, whose id is empty, could match a member that came without an
  // id.
  if (me.empty()) return nullptr;
  for (const auto& member : *group.memArr) {
    if (member.m_strId == me) return &member;
  }
  return nullptr;
}

bool isOwner(const GroupInfo& group) {
  const AddGroupStuModel* entry = ownEntry(group);
  return entry && entry->m_strRole == 1;
}

// --- The group notice -------------------------------------------------------------------------

bool sendMessageToNotifyOtherMemberWith(const std::string& name, const std::string& platformId) {
  // Adding the prefix and taking it off again checks the id: "31" gives "106231" and passes, while
  // "" gives just "1062" and is refused before anything is sent.
  if (!platformIdOf(chatIdOf(platformId))) return false;
  ADTChatMessage message;
  const std::string chatId = chatIdOf(platformId);
  message.m_groupId = chatId;
  message.m_chatId = chatId;
  message.m_strGroupName = name;
  message.m_chatType = 1;
  message.m_contentType = ADTChatMessage::kContentText;
  message.m_strMessageBody = noticeText(name);
  // The bridge sends each record to its own conversation: the conversation the user
  // may have open stays the current one.
  const bool sent = IMServerManager::sharedInstance().sendMessage(message);
  if (sent) kit::log::info("成功发送给其他成员");
  return sent;
}

// --- Leaving a dissolved group's screen --------------------------------------------------------------

bool returnToFirst(kit::ViewController& screen, const std::function<bool(const kit::ViewController&)>& stopsAt,
                   const std::string& text) {
  auto navigation = screen.navigationController();
  if (!navigation) return false;
  for (const auto& candidate : navigation->viewControllers()) {
    if (!candidate || !stopsAt(*candidate)) continue;
    // The tip goes on the screen being returned to, because the present one is about to disappear.
    PubllicMaskViewHelper::showTipViewWith(text, candidate->view(), 2);
    navigation->popToViewController(candidate, true);
    // Leaves the loop at once, as the pop changes the stack being walked.
    return true;
  }
  return false;
}

}  // namespace hl::groups
