#pragma once
// The codes of the home-school message model: the kind of a message
// (`smsMessageType`), the kind filters of the lists, the send types under which a
// composer keeps its last recipients, and the mailbox types of list, detail and
// delete requests.
#include <string_view>

namespace hl::messageKind {

// One kind per message.
inline constexpr std::string_view kOffice = "1";      // office message between staff
inline constexpr std::string_view kNotice = "2";      // notice
inline constexpr std::string_view kNoticeOther = "10";  // second notice kind, treated as a notice
inline constexpr std::string_view kComment = "3";     // comment on a pupil
inline constexpr std::string_view kHomework = "14";   // homework (the default of lists and composers)
inline constexpr std::string_view kScore = "4";       // score message
inline constexpr std::string_view kInvitation = "8";  // invitation to use the client

// Kind filters: several kinds joined with ",".
inline constexpr std::string_view kNoticeFilter = "2,10";
inline constexpr std::string_view kCommentFilter = "3";
inline constexpr std::string_view kHomeworkFilter = "14";
inline constexpr std::string_view kOfficeFilter = "1";
inline constexpr std::string_view kParentHomeFilter = "2,3,10";
inline constexpr std::string_view kNewestSingleFilter = "2,3,14,10";
inline constexpr std::string_view kScoreFilter = "4";

// True for the two notice kinds, which lists and details treat alike.
constexpr bool isNotice(std::string_view kind) { return kind == kNotice || kind == kNoticeOther; }

}  // namespace hl::messageKind

namespace hl::sendType {

// The composer's second code: only the key of its saved recipients and subject,
// never sent.
inline constexpr std::string_view kOffice = "BGDX";
inline constexpr std::string_view kNotice = "TZ";
inline constexpr std::string_view kComment = "DP";
inline constexpr std::string_view kHomework = "ZY";
inline constexpr std::string_view kInvitation = "YQ";

}  // namespace hl::sendType

namespace hl::templateType {

// A template belongs to the kind of the composer that uses or saves it.
inline constexpr std::string_view kNotice = "2";
inline constexpr std::string_view kComment = "3";
inline constexpr std::string_view kHomework = "14";
inline constexpr std::string_view kOffice = "1";

}  // namespace hl::templateType

namespace hl::mailboxType {

// The sent box of a teacher and the received box of a parent.
inline constexpr std::string_view kSent = "2";
inline constexpr std::string_view kReceived = "1";

// The mailbox of list, detail and delete requests for a login select type: "2"
// for a teacher ("1"), else "1".
constexpr std::string_view forSelectType(std::string_view loginSelectType) {
  return loginSelectType == "1" ? kSent : kReceived;
}

}  // namespace hl::mailboxType
