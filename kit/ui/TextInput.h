#pragma once
// Settings shared by the text inputs (TextField, TextView): keyboard kind, return
// key, capitalisation and correction, as the platform's text-input traits.
namespace kit {

enum class KeyboardType {
  Default,
  ASCIICapable,
  NumbersAndPunctuation,
  URL,
  NumberPad,
  PhonePad,
  NamePhonePad,
  EmailAddress,
  DecimalPad
};
enum class ReturnKeyType { Default, Go, Join, Next, Route, Search, Send, Done, EmergencyCall };
enum class AutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class AutocorrectionType { Default, No, Yes };
enum class SpellCheckingType { Default, No, Yes };
enum class KeyboardAppearance { Default, Dark, Light };

// Notification names of the text inputs (object: the input).
inline constexpr const char* TextFieldTextDidBeginEditingNotification = "TextFieldTextDidBeginEditingNotification";
inline constexpr const char* TextFieldTextDidChangeNotification = "TextFieldTextDidChangeNotification";
inline constexpr const char* TextFieldTextDidEndEditingNotification = "TextFieldTextDidEndEditingNotification";
inline constexpr const char* TextViewTextDidBeginEditingNotification = "TextViewTextDidBeginEditingNotification";
inline constexpr const char* TextViewTextDidChangeNotification = "TextViewTextDidChangeNotification";
inline constexpr const char* TextViewTextDidEndEditingNotification = "TextViewTextDidEndEditingNotification";

struct TextInputTraits {
  KeyboardType keyboardType = KeyboardType::Default;
  ReturnKeyType returnKeyType = ReturnKeyType::Default;
  AutocapitalizationType autocapitalizationType = AutocapitalizationType::Sentences;
  AutocorrectionType autocorrectionType = AutocorrectionType::Default;
  SpellCheckingType spellCheckingType = SpellCheckingType::Default;
  KeyboardAppearance keyboardAppearance = KeyboardAppearance::Default;
  bool secureTextEntry = false;
  bool enablesReturnKeyAutomatically = false;
};

}  // namespace kit

#include <cstddef>
#include <string>
#include <string_view>

namespace kit {

struct TextRange;

// Editing helpers shared by the text inputs. Ranges count UTF-16 units and are
// clamped to the text.
namespace textedit {
// `text` with `range` replaced by `replacement`.
std::string replace(std::string_view text, TextRange range, std::string_view replacement);
// The range of the last character before `caret` (two units for a surrogate pair).
TextRange characterBefore(std::string_view text, std::size_t caret);
// Clamps `range` to a text of `length` units.
TextRange clamp(TextRange range, std::size_t length);
}  // namespace textedit

}  // namespace kit
