/*
 * Keeps one language string for the process, made on first use; the getter returns a reference, so
 * later changes show through it.
 */
#include "kit/ui/TextInputMode.h"

#include <utility>

namespace kit {
namespace {

std::string& current() {
  static std::string language = TextInputMode::kDefaultPrimaryLanguage;
  return language;
}

}  // namespace

const std::string& TextInputMode::currentPrimaryLanguage() { return current(); }

void TextInputMode::setCurrentPrimaryLanguage(std::string language) { current() = std::move(language); }

void TextInputMode::reset() { current() = kDefaultPrimaryLanguage; }

}  // namespace kit
