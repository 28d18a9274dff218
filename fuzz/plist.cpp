// Property lists, binary and XML, as files in the sandbox hold them. Whatever is read
// must be a value the rest of the app can use: it dumps as strict UTF-8 JSON and
// writes back out as XML.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/foundation/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::optional<kit::Json> value = kit::plist::parse(bytes);
  if (!value) return 0;
  (void)value->dump(-1, ' ', false, kit::Json::error_handler_t::strict);
  (void)kit::plist::toXml(*value);
  return 0;
}
