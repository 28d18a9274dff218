#pragma once
// Makes QR codes: a text turned into a black-on-white code picture with a quiet
// zone of four modules, at error-correction level M. The stand-in draws the class
// codes with it; the app itself only shows the pictures the platform hands it.
// Safe on any thread.
#include <optional>
#include <string>
#include <string_view>

#include "kit/image/Bitmap.h"

namespace kit::media {

// The code of `text` with each module `moduleSize` pixels square (1–64); null for
// an empty text, a text too long for a code or a module size out of range.
BitmapPtr qrCodeBitmap(std::string_view text, int moduleSize = 8);

// The same code as PNG bytes; nullopt when no code can be made.
std::optional<std::string> qrCodePNG(std::string_view text, int moduleSize = 8);

}  // namespace kit::media
