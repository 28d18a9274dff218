#pragma once
// The company grant's answer ("companyAppGrant"): where the company application
// lives, the token it receives and an extra value kept on the application record.
// The three keys sit at the top level of the answer. A plain value.
#include <optional>
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class GroupApplicationAuthorizationDTO : public DataBaseModel {
 public:
  std::optional<std::string> callbackurl;
  std::optional<std::string> accesstoken;
  std::optional<std::string> extend;

  // nullopt for anything but a dictionary; otherwise the three texts, "" for a
  // missing key.
  static std::optional<GroupApplicationAuthorizationDTO> getDataFromDic(const kit::Json& dictionary);

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
