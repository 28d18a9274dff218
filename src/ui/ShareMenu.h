#pragma once
// The share menu that the activity, topic and recommendation pages offer for one
// item: the messaging app's chats and timeline through the sharing SDK, "短信" (a
// text message carrying the item's address) and "班级+" (the share-into-classes
// screen), plus the older "分享方式" sheet. A page keeps one ShareMenu and is its
// container; the menu holds the page weakly and says what happened with the
// page's tip. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "feed/ShareInformationDTO.h"
#include "kit/services/ShareService.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/ViewController.h"

namespace hl {

class ShareMenu : public kit::MessageComposeViewControllerDelegate,
                  public std::enable_shared_from_this<ShareMenu> {
 public:
  static constexpr const char* kShareSuccessText = "分享成功";
  static constexpr const char* kShareDescription = "这是来自Pelmora的一条分享";
  static constexpr const char* kSmsTitle = "短信";
  static constexpr const char* kClassShareTitle = "班级+";
  static constexpr const char* kSmsBodyPrefix = "我在Pelmora客户端看到一个很好的文章推荐给你：";

  using Tip = std::function<void(const std::string&)>;

  // `page` shows the menu and pushes the class share; `tip` shows a text over it.
  ShareMenu(std::weak_ptr<kit::ViewController> page, Tip tip);

  // The SDK's menu for `item`, whose shared text is `text`, from `sender`.
  void show(const ShareInformationDTO& item, const std::string& text, std::shared_ptr<kit::View> sender);
  // "分享方式": "分享到班级+" pushes the class share; "分享到第三方" does nothing.
  // `classesDestructive` puts "分享到班级+" first as the sheet's destructive (red)
  // choice, as the topic page has it.
  void showShareWays(const ShareInformationDTO& item, bool classesDestructive = false);
  // "班级+": the share-into-classes screen for `item`, pushed on the page.
  void shareToClassroomPlus(const ShareInformationDTO& item);
  // "短信": the composer with the item's address, or the alert saying why not.
  void shareBySms(const ShareInformationDTO& item);
  void didFinishWithResult(kit::MessageComposeViewController& controller, kit::MessageComposeResult result) override;

  // The content the SDK shares for `item`.
  static kit::ShareContent shareContent(const ShareInformationDTO& item, const std::string& text);
  // The application delegate's styling of the SDK's screens.
  static std::weak_ptr<kit::ShareViewDelegate> appViewDelegate();
  // A page with a text message of its own (the recommendation) sets it here; unset,
  // "短信" sends the item's address after the usual words.
  void setSmsBody(std::string body) { m_smsBody = std::move(body); }

 private:
  std::weak_ptr<kit::ViewController> m_page;
  Tip m_tip;
  std::optional<std::string> m_smsBody;
};

}  // namespace hl
