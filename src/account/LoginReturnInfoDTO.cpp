/*
 * Reads each field of the record from the answer's key of the same name. The spelling "orgin" is
 * the key that the session set-up looks up too, so correcting it on one side would lose the value.
 */
#include "account/LoginReturnInfoDTO.h"

namespace hl {

void LoginReturnInfoDTO::decodeFields(const kit::Json& d) {
  userId = textFor(d, "userId");
  userName = textFor(d, "userName");
  orgin = textFor(d, "orgin");
  avatar = textFor(d, "avatar");
  userType = textFor(d, "userType");
  token = textFor(d, "token");
  replyName = textFor(d, "replyName");
  creditScore = textFor(d, "creditScore");
  creditScoreEndtime = textFor(d, "creditScoreEndtime");
  isSign = textFor(d, "isSign");
  isChat = textFor(d, "isChat");
  userLevel = textFor(d, "userLevel");
  loadingUrl = textFor(d, "loadingUrl");
  loadingImg1 = textFor(d, "loadingImg1");
  loadingImg2 = textFor(d, "loadingImg2");
  loadingImg3 = textFor(d, "loadingImg3");
  loadingTime = textFor(d, "loadingTime");
}

}  // namespace hl
