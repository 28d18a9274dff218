#include "account/LoginViewController.h"

#include "app/VORDataTool.h"
#include "kit/foundation/UserDefaults.h"
#include "platform/Envelope.h"
#include "platform/HttpConnctionManager.h"
#include "store/LocalImageHelper.h"
#include "store/LoginUserUtil.h"

namespace hl {

LoginViewController::LoginViewController()
    : m_showsGuidance(kit::UserDefaults::standard().stringForKey("showGuidance") == "0") {}

void LoginViewController::startAnimationBtnActionStartAnimationViewDelegate() {
  kit::UserDefaults::standard().setString("showGuidance", "1");
  m_showsGuidance = false;
}

void LoginViewController::afterLogin(const kit::Json& dictionary) {
  LoginUserUtil::writeDictionaryToPlist(dictionary);
  LocalImageHelper::createUploadFileInDocument();
  pushInit();
}

void LoginViewController::pushInit() {
  // The request manager is used from the main thread; its requests run beside it
  // and nothing here waits for them.
  HttpConnctionManager& manager = HttpConnctionManager::sharedInstance();
  manager.getMaxPushIds(
      [](const kit::Json& answer) {
        if (!answer.is_object() || !envelope::resultSucceeded(answer)) return;
        auto maxids = answer.find("maxids");
        if (maxids != answer.end()) VORDataTool::sharedVORDataTool().checkBPushOffLine(*maxids);
      },
      nullptr);
  manager.pushLogin([](const kit::Json&) {}, nullptr);
}

}  // namespace hl
