#pragma once
// Installs the home-school message, vote and text-template commands on a stand-in
// platform. Messages are kept in the stand-in's store: a teacher's send stores the
// message with its attachments, vote options and timing and delivers it to the
// parents of the chosen classes (one delivery per child) or to the chosen staff;
// lists, details, read and reply marks, votes and deletes work on those rows. An
// uploaded attachment is kept and served back by the content server.
//
// Who may do what, as the real platform must enforce it: only teachers send, and
// only to their own classes (and those classes' parents) or their own school's
// staff; a self-registered (tourist) account cannot send, delete, vote or reply; a
// message is shown, marked or listed only for its sender or its recipients; a delete
// touches the caller's own mailbox only.
#include <set>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"

namespace standin {

class Platform;
class StandinStore;

void installMessageCommands(Platform& platform);

namespace messages {

// Creates the message tables (once) and the subjects.
void prepare(StandinStore& store);

// A message as a send stores it; what the send forms carry.
struct Outgoing {
  std::string kind;  // `smsMessageType`
  std::string senderId;
  std::vector<std::string> classroomIds;  // whole classes: every parent, once per child
  std::vector<std::string> userIds;       // single parents (or staff for an office message)
  std::vector<std::string> staffGroupIds;  // office messages: whole staff groups (school ids)
  std::string subjectId;
  std::string content;
  std::vector<std::string> pictureUrls;
  std::string voiceUrl;
  std::string voiceSeconds;
  std::string timing;    // "yyyy-MM-dd HH:mm", "" for at once
  kit::Json voteOptions = kit::Json::array();  // [{"id": "A", "content": ...}]
  std::string sendTime;  // "yyyy-MM-dd HH:mm:ss"; "" for now
};

// Stores and delivers the message without any check of rights; its id.
std::string deliver(StandinStore& store, const Outgoing& message);

// How the messages reach a family: the app (web), SMS, a phone call. A family
// without a row of its own gets the app only.
struct Channels {
  bool web = true;
  bool sms = false;
  bool phone = false;
};
Channels familyChannels(StandinStore& store, const std::string& userId);
void setFamilyChannels(StandinStore& store, const std::string& userId, const Channels& channels);

// Keeps an uploaded file and gives its address on the content server, relative
// ("/upload/message?id=..."): answers carry it with the server's current host and
// port, and a send may name it either way.
std::string keepUpload(StandinStore& store, const std::string& userId, const std::string& fileName,
                       const std::string& data);

// Keeps a text template of `userId`; its id.
std::string saveTemplate(StandinStore& store, const std::string& userId, const std::string& type,
                         const std::string& title, const std::string& text);

// The invitation list of a teacher ("list" of the "invitelist" answer): each class
// the teacher manages or teaches with its joined parents and their invitation state
// (`login_type` "0" not invited, "1" invited and not yet read, "2" invitation read).
kit::Json invitationClasses(StandinStore& store, const std::string& teacherId);

// The ids of the classes a teacher manages or teaches (joined as a teacher).
std::set<std::string> teacherClassIds(StandinStore& store, const std::string& teacherId);

// The address prefix of kept uploads on the content server.
inline constexpr const char* kUploadPath = "/upload/message";

}  // namespace messages
}  // namespace standin
