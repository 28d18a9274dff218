#pragma once
// One template's name and full text. A long press on the text offers "复制", which
// puts the whole text on the general pasteboard.
//
// Owned by the navigation controller that shows it; main thread only.
#include <memory>
#include <string>

#include "app/BaseViewController.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/View.h"

namespace kit {
class GestureRecognizer;
}

namespace hl {

class TemplateDetailsViewController : public BaseViewController, public kit::EditMenuResponder {
 public:
  static constexpr const char* kTitle = "模板详情";
  static constexpr const char* kCopyTitle = "复制";
  static constexpr const char* kCopyAction = "copyStr:";

  void viewDidLoad() override;

  // --- The copy menu -------------------------------------------------------------------------
  // When the press begins: the one-item menu at the touch point.
  void longPress(kit::GestureRecognizer& recognizer);
  bool canBecomeFirstResponder() const override { return true; }
  bool canPerformAction(const std::string& action) const override { return action == kCopyAction; }
  void performMenuAction(const std::string& action) override;
  // Puts the template's text on the general pasteboard.
  void copyStr();

  // The height of `text` in `font` at `width`, word-wrapped, unbounded.
  static double stringHeight(const std::string& text, const kit::Font& font, double strWidth);

  // Set by the opener before the push.
  std::string templateNameStr;
  std::string tempateContentStr;

  std::shared_ptr<kit::View> titleBackgroundView;
  std::shared_ptr<kit::Label> templateName;
  std::shared_ptr<kit::Label> templateContent;
};

}  // namespace hl
