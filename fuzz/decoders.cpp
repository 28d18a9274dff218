// The decoders of enciphered and encoded texts: Base64 and 3DES under each key,
// single DES from hex, hex, and percent escapes. The selector byte picks the
// key or decoder; results are only checked to be there.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "kit/foundation/Text.h"
#include "platform/CipherSettings.h"
#include "platform/ConverUtil.h"
#include "platform/DES3Util.h"
#include "platform/DesUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hl::fuzz::FuzzInput input(data, size);
  const std::uint8_t mode = input.selector();
  std::string_view text = input.rest();
  switch (mode % 8) {
    case 0:
      (void)hl::DES3Util::decrypt(text);
      break;
    case 1:
      (void)hl::DES3Util::decryptWithAds(text);
      break;
    case 2:
      (void)hl::DES3Util::decryptTimeError(text);
      break;
    case 3: {
      std::string_view key = input.field();
      (void)hl::DES3Util::decryptWithKey(input.rest(), key);
      (void)hl::DES3Util::decipherBytes(input.rest(), key, hl::CipherSettings::iv());
      break;
    }
    case 4: {
      (void)hl::DesUtil::decryptUseDES(text, hl::CipherSettings::locationKey());
      std::string_view key = input.field();
      (void)hl::DesUtil::decryptUseDES(input.rest(), key);
      break;
    }
    case 5:
      (void)hl::ConverUtil::parseHexToByteArray(text);
      (void)kit::text::hexDecode(text);
      break;
    case 6:
      if (auto bytes = kit::text::base64Decode(text)) {
        if (kit::text::base64Encode(*bytes).size() != (bytes->size() + 2) / 3 * 4) __builtin_trap();
      }
      break;
    default:
      (void)kit::text::percentUnescape(text);
      break;
  }
  return 0;
}
