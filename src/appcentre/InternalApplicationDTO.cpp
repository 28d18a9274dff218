/*
 * Fills an application record from one JSON dictionary, field by field, through the text reader
 * textFor.
 */
#include "appcentre/InternalApplicationDTO.h"

namespace hl {

void InternalApplicationDTO::decodeFields(const kit::Json& d) {
  appName = textFor(d, "appName");
  appId = textFor(d, "appId");
  appLogo = textFor(d, "appLogo");
  appUrl = textFor(d, "appUrl");
  appVersion = textFor(d, "appVersion");
  // The same value also goes into openid below. The two serve different ends: appToken is handed
  // to the application when it opens, while an empty openid makes the detail page show a price.
  appToken = textFor(d, "openid");
  appCapture = textFor(d, "appCapture");
  appType = textFor(d, "appType");
  appAuth = textFor(d, "appAuth");
  appIntroduce = textFor(d, "appIntroduce");
  appLauncherPath = textFor(d, "appLauncherPath");
  appLauncherUrl = textFor(d, "appLauncherUrl");
  openid = textFor(d, "openid");
  lastDataId = textFor(d, "id");
  appDesc = textFor(d, "appDesc");
  Price_type = textFor(d, "price_type");
  appPrice_me = textFor(d, "appPrice_me");
  appPrice = textFor(d, "appPrice");
  appDownNum = textFor(d, "appDownNum");
  inapp = textFor(d, "inapp");
  inapp_notice = textFor(d, "inapp_notice");
  sourceId = textFor(d, "sourceId");
}

}  // namespace hl
