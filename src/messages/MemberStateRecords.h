#pragma once
// The per-recipient states of a sent message: how it reached each family (the
// delivery list) and whether each replied (the reply list), plus four state records
// of the same shape that no screen makes. Plain records: a missing or non-text
// field is "". Also the two small rules the state lists live by: the month key of a
// send time and which phone texts may be called or texted.
#include <string>
#include <vector>

#include "kit/foundation/Json.h"
#include "platform/DataBaseModel.h"

namespace hl {

class MemberSendStateModel : public DataBaseModel {
 public:
  std::string userName, userId, picture, phone;
  std::string webflag, smsflag, phoneflag;  // "1": the message went out over that channel

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

class MemberReadStateModel : public DataBaseModel {
 public:
  std::string userName, userId, picture, phone;
  std::string flag;
  bool isreaded = false;    // exactly when `flag` is "1"
  bool isSelected = false;  // the row's action strip is open

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

// The shared shape of the four records below.
class MemberFlagRecord : public DataBaseModel {
 public:
  std::string userId, userName, picture, phone, flag;

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};
class MessageUnreadListDTO : public MemberFlagRecord {};
class MessageUnRePlyListDTO : public MemberFlagRecord {};
class ReplyStatusDTO : public MemberFlagRecord {};
class ReadStatusDTO : public MemberFlagRecord {};

namespace memberstate {

// The rows of a state answer's "data", in order; no list gives none.
std::vector<MemberSendStateModel> sendStates(const kit::Json& answer);
std::vector<MemberReadStateModel> readStates(const kit::Json& answer);

// "yyyyMM" from a "yyyy-MM-dd HH:mm:ss" send time: characters 0–3 and 5–6. A
// text shorter than seven characters gives "".
std::string monthKey(const std::string& sendTime);

// Whether a phone text from the server may go into "tel://" or a text message's
// recipients: digits only, with an optional leading "+", at least one digit.
bool isDialable(const std::string& phone);

}  // namespace memberstate

}  // namespace hl
