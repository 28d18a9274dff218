#pragma once
// An internal application of the application centre, filled from the platform's
// list answers; the local store can keep the same fields. A plain value.
#include <optional>
#include <string>

#include "platform/DataBaseModel.h"

namespace hl {

class InternalApplicationDTO : public DataBaseModel {
 public:
  // Unset (nullopt) in a new record; every field but `extend` is set once filled.
  std::optional<std::string> appName;
  std::optional<std::string> appId;  // also the paging cursor of the user's own list
  std::optional<std::string> appLogo;
  std::optional<std::string> appUrl;
  std::optional<std::string> appVersion;
  std::optional<std::string> appToken;  // from "openid"
  std::optional<std::string> appCapture;
  std::optional<std::string> appType;  // "2": a web application opened inside the app
  std::optional<std::string> appAuth;
  std::optional<std::string> appIntroduce;
  std::optional<std::string> appLauncherPath;
  std::optional<std::string> appLauncherUrl;
  std::optional<std::string> openid;
  std::optional<std::string> lastDataId;  // from "id": the platform's record id
  std::optional<std::string> appDesc;
  std::optional<std::string> Price_type;
  std::optional<std::string> appPrice_me;
  std::optional<std::string> appPrice;
  std::optional<std::string> appDownNum;
  std::optional<std::string> inapp;
  std::optional<std::string> inapp_notice;
  std::optional<std::string> sourceId;
  std::optional<std::string> extend;  // never read from answers

 protected:
  void decodeFields(const kit::Json& dictionary) override;
};

}  // namespace hl
