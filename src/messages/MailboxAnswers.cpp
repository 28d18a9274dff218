/*
 * Picks apart a mailbox answer: the "ret" code as number or text, the "msg" text, and the rows or
 * single detail under "data".
 */
#include "messages/MailboxAnswers.h"

#include "platform/Envelope.h"

namespace hl::mailbox {

long answerRet(const kit::Json& answer) { return static_cast<long>(envelope::code(answer, "ret")); }

// A missing "ret" becomes empty text, so it doesn't count as zero.
bool retTextIsZero(const kit::Json& answer) { return DictStringForKey(answer, "ret").value_or("") == "0"; }

std::string answerMsg(const kit::Json& answer) { return DictStringForKey(answer, "msg").value_or(""); }

std::vector<HomeworkListOutboxListDTO> pageRows(const kit::Json& answer) {
  std::vector<HomeworkListOutboxListDTO> rows;
  for (const kit::Json& element : DictArrayFirstRows(DictArrayForKey(answer, "data"), kRowsPerPage, "mailbox rows"))
    rows.emplace_back().encodeFromDictionary(element);
  return rows;
}

MessageDetailHomeAndSchoolDTO detailOf(const kit::Json& answer) {
  MessageDetailHomeAndSchoolDTO detail;
  if (answer.is_object()) {
    // Without a "data" key the detail is returned as constructed, with no error.
    if (auto it = answer.find("data"); it != answer.end()) detail.encodeFromDictionary(*it);
  }
  return detail;
}

}  // namespace hl::mailbox
