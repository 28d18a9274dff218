#pragma once
// One right that an internal application asks for; the local store keeps the ticked
// ones per user. A plain value.
#include <optional>
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class AuthorizationInfoDTO : public DataBaseModel {
 public:
  std::optional<std::string> api_desc;
  std::optional<std::string> api_id;
  std::optional<std::string> api_name;
  std::optional<std::string> api_type;
  std::optional<std::string> app_id;
  std::optional<std::string> is_default;

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
