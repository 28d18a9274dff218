#pragma once
// The codes of the home-school message model: the notice kinds of a message
// (`smsMessageType`), the template types, and the mailbox types of list, detail and
// delete requests.
#include <string_view>

namespace hl::messageKind {

// The two notice kinds.
inline constexpr std::string_view kNotice = "2";
inline constexpr std::string_view kNoticeOther = "10";  // second notice kind, treated as a notice

// True for the two notice kinds, which lists and details treat alike.
constexpr bool isNotice(std::string_view kind) { return kind == kNotice || kind == kNoticeOther; }

}  // namespace hl::messageKind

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
