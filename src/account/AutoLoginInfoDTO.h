#pragma once
// The auto-login record of an account: one per user id in the local store. The
// password itself never reaches the database; the store keeps it in the keychain.
// A plain value.
#include <optional>
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class AutoLoginInfoDTO : public DataBaseModel {
 public:
  std::optional<std::string> userId;
  std::optional<std::string> userName;
  std::optional<std::string> password;  // as typed; set by the session set-up
  std::optional<std::string> token;
  std::optional<std::string> isAutoLogin;  // "1"; set by the session set-up

 protected:
  // userId, userName and token from their keys; password and isAutoLogin untouched.
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
