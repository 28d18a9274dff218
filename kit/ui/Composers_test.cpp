// The SDK stand-ins of the communication actions: the mail composer, the failing
// open of an address, and the device model setting.
#include <gtest/gtest.h>

#include <memory>

#include "kit/foundation/Config.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/MailComposeViewController.h"

namespace kit {
namespace {

class MailRecorder : public MailComposeViewControllerDelegate {
 public:
  std::optional<MailComposeResult> result;
  std::string error;
  void mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult r, const std::string& e) override {
    result = r;
    error = e;
  }
};

TEST(ComposersTest, TheMailComposerKeepsItsFieldsAndTellsItsDelegateTheResult) {
  auto recorder = std::make_shared<MailRecorder>();
  auto composer = std::make_shared<MailComposeViewController>();
  composer->setSubject("eMail主题");
  composer->setMessageBody("<b>你好</b>", true);
  composer->setMailComposeDelegate(recorder);
  EXPECT_EQ(composer->subject(), "eMail主题");
  EXPECT_TRUE(composer->isHTML());
  for (MailComposeResult r :
       {MailComposeResult::Cancelled, MailComposeResult::Saved, MailComposeResult::Sent, MailComposeResult::Failed}) {
    composer->finish(r, r == MailComposeResult::Failed ? "no account" : "");
    EXPECT_EQ(recorder->result, r);
  }
  EXPECT_EQ(recorder->error, "no account");
  EXPECT_TRUE(MailComposeViewController::canSendMail());
  Config::shared().set("device.canSendMail", false);
  EXPECT_FALSE(MailComposeViewController::canSendMail());
  Config::shared().reset();
}

TEST(ComposersTest, AnOpenMadeToFailRecordsNothingUntilTheApplicationIsReset) {
  Application& app = Application::shared();
  app.reset();
  EXPECT_TRUE(app.openURL("mailto:?a%20b"));
  app.setOpenURLFails(true);
  EXPECT_FALSE(app.openURL("sms://13900000001"));
  EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"mailto:?a%20b"});
  app.reset();
  EXPECT_FALSE(app.openURLFails());
}

TEST(ComposersTest, TheModelIsTheSettingsNameElseTheIdiomsModel) {
  struct Case {
    const char* idiom;
    const char* setting;
    const char* model;
    bool cannotCall;
  };
  for (const Case& c : {Case{"phone", "", "iPhone", false}, Case{"pad", "", "iPad", true},
                        Case{"phone", "iPod touch", "iPod touch", true}, Case{"phone", "iPhone Simulator",
                                                                               "iPhone Simulator", true},
                        Case{"pad", "iPhone", "iPhone", false}}) {
    SCOPED_TRACE(std::string(c.idiom) + " " + c.setting);
    Config::shared().set("device.idiom", c.idiom);
    if (*c.setting) Config::shared().set("device.model", c.setting);
    EXPECT_EQ(Device::model(), c.model);
    EXPECT_EQ(Device::modelCannotCall(), c.cannotCall);
    Config::shared().reset();
  }
}

}  // namespace
}  // namespace kit
