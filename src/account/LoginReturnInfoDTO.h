#pragma once
// The stored login answer of a user: the source of the access token and of the
// user's origin, avatar, points and sign-in state. Filled from the login answer's
// `data`; one row per user id in the local store. A plain value.
#include <optional>
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class LoginReturnInfoDTO : public DataBaseModel {
 public:
  // Unset (nullopt) in a new record; every field is a text once filled.
  std::optional<std::string> userId;
  std::optional<std::string> userName;
  std::optional<std::string> orgin;  // "1": a self-registered account
  std::optional<std::string> avatar;
  std::optional<std::string> userType;
  std::optional<std::string> token;  // the session's access token
  std::optional<std::string> replyName;
  std::optional<std::string> creditScore;
  std::optional<std::string> creditScoreEndtime;
  std::optional<std::string> isSign;
  std::optional<std::string> isChat;
  // Not kept by the store.
  std::optional<std::string> userLevel;
  std::optional<std::string> loadingUrl;
  std::optional<std::string> loadingImg1;
  std::optional<std::string> loadingImg2;
  std::optional<std::string> loadingImg3;
  std::optional<std::string> loadingTime;

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
