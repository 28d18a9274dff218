// Query strings and forms: a query text parsed into pairs; a JSON text (the request
// parameters a screen builds from answers) turned into form pairs and URLs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "kit/net/FormEncoding.h"
#include "platform/URL.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hl::fuzz::FuzzInput input(data, size);
  const std::uint8_t mode = input.selector();
  if (mode % 2 == 0) {
    kit::net::FormPairs pairs = kit::net::parseQueryString(input.rest());
    (void)pairs;
    (void)kit::net::escapeURLString(input.rest());
    return 0;
  }
  std::string_view url = input.field();
  kit::Json params = kit::Json::parse(input.rest(), nullptr, false);
  if (params.is_discarded()) return 0;
  (void)kit::net::formPairs(params);
  (void)kit::net::queryString(params);
  (void)hl::URL::appendParam(url, params);
  return 0;
}
