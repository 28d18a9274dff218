/*
 * Looks each value up in the shared settings on every call and keeps no copy here, so the settings
 * must be loaded before the first cipher or signature call, and a caller gets its own string each
 * time.
 */
#include "platform/CipherSettings.h"

#include "kit/foundation/Config.h"

namespace hl {

std::string CipherSettings::keyA() { return kit::Config::shared().string("cipher.keyA"); }
std::string CipherSettings::keyB() { return kit::Config::shared().string("cipher.keyB"); }
std::string CipherSettings::keyC() { return kit::Config::shared().string("cipher.keyC"); }
std::string CipherSettings::iv() { return kit::Config::shared().string("cipher.iv"); }
std::string CipherSettings::locationKey() { return kit::Config::shared().string("cipher.locationKey"); }
std::string CipherSettings::signatureSalt() { return kit::Config::shared().string("cipher.signatureSalt"); }
std::string CipherSettings::advertSalt() { return kit::Config::shared().string("cipher.advertSalt"); }

}  // namespace hl
