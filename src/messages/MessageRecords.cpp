/*
 * Fills the message records from the server's dictionaries: subjects, outbox rows, message
 * details, templates and recipient groups. Each decodeFields copies its own keys, and a list field
 * goes through messageRecordsEach, which builds every child by the same decoding, so a detail
 * holds vote options and these hold their voters. Decoding a record again overwrites its text
 * fields, with "" for a missing key. The exception is HomeworkListOutboxListDTO, whose fields keep
 * their value when the key is absent.
 */
#include "messages/HomeSchoolGroupInfoDTO.h"
#include "messages/HomeworkListOutboxListDTO.h"
#include "messages/MessageDetailHomeAndSchoolDTO.h"
#include "messages/SubjectListDTO.h"
#include "messages/TemplateListDTO.h"

namespace hl {
namespace {

// The dictionaries of an array field in answer order: anything but an array gives
// none, and an element that is no dictionary is skipped.
template <class Record, class Each>
void messageRecordsEach(const kit::Json& dictionary, std::string_view key, Each each) {
  const kit::Json* list = DictArrayForKey(dictionary, key);
  if (list == nullptr) return;
  for (const kit::Json& element : *list) {
    if (!element.is_object()) continue;
    // A new record for each element, so nothing carries over from the one before, not even in a
    // type whose decoding leaves missing keys alone.
    Record record;
    record.encodeFromDictionary(element);
    each(std::move(record));
  }
}

template <class Record>
std::vector<Record> messageRecordList(const kit::Json& dictionary, std::string_view key) {
  std::vector<Record> records;
  // Record appears in no parameter and has to be named in the call, while Each is deduced from the
  // lambda.
  messageRecordsEach<Record>(dictionary, key, [&](Record&& r) { records.push_back(std::move(r)); });
  return records;
}

}  // namespace

void SubjectListDTO::decodeFields(const kit::Json& dictionary) {
  subjectId = textFor(dictionary, "id");
  subjectName = textFor(dictionary, "name");
}

void HomeworkListOutboxListDTO::decodeFields(const kit::Json& dictionary) {
  // Only a given key changes its field.
  auto take = [&](std::optional<std::string>& field, std::string_view key) {
    // An absent key leaves the field as it was: unset on a new record, which keeps "not sent"
    // apart from "", or the earlier value on one decoded before. Decoding {"readFlag":"1"} over a
    // filled record changes readFlag alone.
    if (auto value = DictStringForKey(dictionary, key)) field = std::move(value);
  };
  // The only field here whose key differs from its name.
  take(dataMarkId, "id");
  take(subjectName, "subjectName");
  take(recvTime, "recvTime");
  take(sendUserId, "sendUserId");
  take(sendUserName, "sendUserName");
  take(recvUserName, "recvUserName");
  take(messageContent, "messageContent");
  take(readFlag, "readFlag");
  take(messageType, "messageType");
}

void MessageDetailMsgAttachmentHomeAndSchoolDTO::decodeFields(const kit::Json& dictionary) {
  // Decides below whether the attachment is a picture. A numeric 0 is read as "0" too, so it
  // counts as one.
  attachmentType = textFor(dictionary, "attachmentType");
  attachmentUrl = textFor(dictionary, "attachmentUrl");
  voiceTime = textFor(dictionary, "voiceTime");
}

void MessageDetailVoteJsonPersonHomeAndSchoolDTO::decodeFields(const kit::Json& dictionary) {
  userName = textFor(dictionary, "userName");
  userId = textFor(dictionary, "userId");
  picture = textFor(dictionary, "picture");
}

// The parent's choice is not touched here; it is false after parsing because messageRecordsEach
// starts each option from a new record.
void MessageDetailVoteJsonHomeAndSchoolDTO::decodeFields(const kit::Json& dictionary) {
  voteOption = textFor(dictionary, "voteOption");
  voteContent = textFor(dictionary, "voteContent");
  voteNum = textFor(dictionary, "voteNum");
  messageId = textFor(dictionary, "messageId");
  userList = messageRecordList<MessageDetailVoteJsonPersonHomeAndSchoolDTO>(dictionary, "userList");
}

void MessageDetailHomeAndSchoolDTO::decodeFields(const kit::Json& dictionary) {
  subject = textFor(dictionary, "subject");
  sendName = textFor(dictionary, "sendName");
  sendPhone = textFor(dictionary, "sendPhone");
  recvName = textFor(dictionary, "recvName");
  msgContent = textFor(dictionary, "msgContent");
  sendTime = textFor(dictionary, "sendTime");
  readNum = textFor(dictionary, "readNum");
  unReadNum = textFor(dictionary, "unReadNum");
  replyNum = textFor(dictionary, "replyNum");
  unReplyNum = textFor(dictionary, "unReplyNum");
  voteStatus = textFor(dictionary, "voteStatus");
  sendUserId = textFor(dictionary, "sendUserId");
  presendTime = textFor(dictionary, "presendTime");
  userGroupTypes = textFor(dictionary, "userGroupTypes");
  userGroupIds = textFor(dictionary, "userGroupIds");
  webNum = textFor(dictionary, "webNum");
  smsNum = textFor(dictionary, "smsNum");
  phoneNum = textFor(dictionary, "phoneNum");

  // The callback below only appends, so without these two clears decoding the same object twice
  // would list every attachment twice. The other fields are assigned whole and need no clearing.
  msgAttachmentPicture.clear();
  msgAttachmentVoice.clear();
  // Splits one list in two and keeps the answer's order within each: types "0", "1", "0" give the
  // first and third as pictures and the second as a voice. Their order relative to each other is
  // lost.
  messageRecordsEach<MessageDetailMsgAttachmentHomeAndSchoolDTO>(
      dictionary, "msgAttachment", [&](MessageDetailMsgAttachmentHomeAndSchoolDTO&& attachment) {
        (attachment.isPicture() ? msgAttachmentPicture : msgAttachmentVoice).push_back(std::move(attachment));
      });
  // Decodes two levels, since each option fills its own userList in turn.
  voteJson = messageRecordList<MessageDetailVoteJsonHomeAndSchoolDTO>(dictionary, "voteJson");
}

// --- Templates ------------------------------------------------------------------------------

void TemplateListDTO::decodeFields(const kit::Json& dictionary) {
  templateId = textFor(dictionary, "id");
  templateTitle = textFor(dictionary, "title");
  templateText = textFor(dictionary, "text");
}

void TemplateSearchDTO::decodeFields(const kit::Json& dictionary) {
  // The same three keys as TemplateListDTO, decoded separately, so a changed key has to be changed
  // in both.
  templateId = textFor(dictionary, "id");
  templateTitle = textFor(dictionary, "title");
  templateText = textFor(dictionary, "text");
}

// --- Recipient groups -------------------------------------------------------------------------

void HomeSchoolGroupListInfoDTO::decodeFields(const kit::Json& dictionary) {
  // This key has a capital "I", unlike the "id" of subjects and templates, and JSON keys are
  // case-sensitive.
  userId = textFor(dictionary, "Id");
  userName = textFor(dictionary, "name");
  userHeadImage = textFor(dictionary, "head_image");
  userTel = textFor(dictionary, "tel");
}

void HomeSchoolGroupInfoDTO::decodeFields(const kit::Json& dictionary) {
  group_id = textFor(dictionary, "group_id");
  group_name = textFor(dictionary, "group_name");
  // Kept as the text the server sent and not counted from group_members, so the two can differ,
  // for instance when a malformed member is skipped.
  group_members_count = textFor(dictionary, "group_members_count");
  group_members = messageRecordList<HomeSchoolGroupListInfoDTO>(dictionary, "group_members");
}

void OfficeMessageGroupListInfoDTO::decodeFields(const kit::Json& dictionary) {
  userId = textFor(dictionary, "Id");
  userName = textFor(dictionary, "name");
  userHeadImage = textFor(dictionary, "head_image");
  userTel = textFor(dictionary, "tel");
}

// Reads the same keys as HomeSchoolGroupInfoDTO but builds its members as
// OfficeMessageGroupListInfoDTO, so the two group families stay separate types and a change to the
// format concerns both.
void OfficeMessageGroupInfoDTO::decodeFields(const kit::Json& dictionary) {
  group_id = textFor(dictionary, "group_id");
  group_name = textFor(dictionary, "group_name");
  group_members_count = textFor(dictionary, "group_members_count");
  group_members = messageRecordList<OfficeMessageGroupListInfoDTO>(dictionary, "group_members");
}

}  // namespace hl
