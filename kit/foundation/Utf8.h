#pragma once
// Writing one code point as UTF-8, for the readers that decode escapes (UTF-16 units,
// character references) into our UTF-8 texts.
#include <string>

namespace kit::text {

// Appends `codePoint` as UTF-8; a surrogate or a value past U+10FFFF as U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace kit::text
