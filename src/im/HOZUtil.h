#pragma once
// Small utilities of the instant-messaging library: the login's salted digest, the
// paths of the library's files under Documents, naming and writing new picture and
// voice files, pictures turned upright and saved as JPEG, dictionary readers.
// Class operations only; all of them are safe on any thread.
//
// New files are never written over an existing one: a name that is taken gives way
// to the next random number (data files) or the next counter value (voice files),
// and a write that fails gives no name.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "im/PhotoInfo.h"
#include "kit/foundation/Json.h"
#include "kit/ui/Geometry.h"
#include "kit/ui/Image.h"

namespace hl::im {

class HOZUtil {
 public:
  HOZUtil() = delete;

  // --- Login --------------------------------------------------------------------------
  // MD5 hex of the password text followed by the MD5 hex of the lower-cased salt.
  static std::string makePwd(std::string_view password, std::string_view salt);

  // --- Pictures -----------------------------------------------------------------------
  // A new opaque image, upright, fitted into `maxSize` (never enlarged).
  static kit::ImagePtr fixOrientation(const kit::ImagePtr& image, kit::Size maxSize);
  // The image upright and fitted into `size`, saved as JPEG (quality 1.0) in the
  // upload folder; nothing when it cannot be encoded or written.
  static std::optional<PhotoInfo> scaleAndSaveImage(const kit::ImagePtr& image, kit::Size size);

  // --- Files --------------------------------------------------------------------------
  // Writes the bytes to a new file in the upload folder and returns its name (no
  // folder), "%x%x%x%x" + suffix; nothing when the write fails.
  static std::optional<std::string> filenameSaveData(std::string_view data, const std::string& suffix);
  // Documents/upload/<name>.
  static std::string getAbsolutePath(const std::string& name);
  // Writes Ogg Opus bytes to a new voice file and returns its relative name
  // "upload/%.0f%d.opus" (milliseconds since 2001, a signed 8-bit counter); nothing
  // when the write fails.
  static std::optional<std::string> filenameFromVoiceData(std::string_view data);
  // Documents/<relative name>.
  static std::string voicePathFromFileName(const std::string& name);
  // Makes sure the upload folder exists (made again when it was removed, or when the
  // documents folder changed, since the last call).
  static void generateTmpPath();
  // The full path of a new, unused name in the upload folder; nothing is written.
  static std::string generateTmpFileName(const void* key1, std::int32_t key2);
  // Documents/<name>.
  static std::string fullPath(const std::string& name);
  // The bytes of Documents/<relative name>; nothing when it cannot be read.
  static std::optional<std::string> voiceDataFromFileName(const std::string& name);

  // --- Dictionaries -------------------------------------------------------------------
  // The key's value when it is a string, else "".
  static std::string GetDicString(const kit::Json& dic, const std::string& key);
  // The key's value as a 32-bit integer (numbers, and texts with a leading decimal
  // integer), else 0.
  static std::int32_t GetDicInt(const kit::Json& dic, const std::string& key);

  // A new random UUID, 36 characters, upper-case hexadecimal digits.
  static std::string UUID();
};

namespace hozutil_testing {
// Fixes the time the names are made from (seconds since 2001-01-01 UTC).
void setAbsoluteTime(double secondsSince2001);
void useRealTime();
}  // namespace hozutil_testing

}  // namespace hl::im
