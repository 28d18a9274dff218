#pragma once
// What the teacher's mailboxes and message details read of the server's answers:
// the result code and text, a page of rows and a message detail. Answers come from
// outside: any shape reads as rows or fields that are there, never as a crash.
// Safe on any thread.
#include <cstddef>
#include <string>
#include <vector>

#include "kit/foundation/Json.h"
#include "messages/HomeworkListOutboxListDTO.h"
#include "messages/MessageDetailHomeAndSchoolDTO.h"

namespace hl::mailbox {

// "ret" read as a number: a text or number; a missing or unreadable one is 0.
long answerRet(const kit::Json& answer);
// Whether "ret" written out as text is exactly "0" (a missing one is not).
bool retTextIsZero(const kit::Json& answer);
// "msg" as text; "" when missing.
std::string answerMsg(const kit::Json& answer);
// The most rows a mailbox takes from one page's answer: the mailboxes ask for 10 or
// 20 at a time.
inline constexpr std::size_t kRowsPerPage = 100;
// The rows of a page: one per element of "data", in order, at most kRowsPerPage;
// none without a list.
std::vector<HomeworkListOutboxListDTO> pageRows(const kit::Json& answer);
// The detail in "data"; an empty detail when there is none.
MessageDetailHomeAndSchoolDTO detailOf(const kit::Json& answer);

}  // namespace hl::mailbox
