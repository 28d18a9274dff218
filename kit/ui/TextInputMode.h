#pragma once
// The keyboard the user types with, as far as the app can tell: its primary
// language as a BCP 47 tag ("en-US", "zh-Hans" for the Chinese pinyin keyboard).
// Text code asks it to decide whether a composition may be in progress (pinyin
// letters that will turn into characters). One setting for the whole process, like
// the phone's current keyboard: the simulator sets it from the desktop's input
// method, tests set it directly. Main thread only.
#include <string>

namespace kit {

class TextInputMode {
 public:
  static constexpr const char* kDefaultPrimaryLanguage = "en-US";

  static const std::string& currentPrimaryLanguage();
  static void setCurrentPrimaryLanguage(std::string language);
  // Back to the default keyboard (tests).
  static void reset();
};

}  // namespace kit
