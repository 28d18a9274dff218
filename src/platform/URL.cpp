/*
 * Builds a query by escaping keys and value descriptions separately, so a "&" inside a value
 * cannot split the pair.
 */
#include "platform/URL.h"

#include "kit/foundation/Text.h"
#include "platform/Description.h"

namespace hl::URL {
namespace {

// RFC 3986 unreserved characters stay; everything else is escaped.
std::string component(std::string_view text) { return kit::text::percentEscape(text, "-._~"); }

}  // namespace

std::string appendParam(std::string_view text, const kit::Json& params) {
  std::string out(text);
  out += '?';
  // Anything but an object adds no pairs, yet the "?" is already written.
  if (!params.is_object()) return out;
  bool first = true;
  for (auto it = params.begin(); it != params.end(); ++it) {
    if (!first) out += '&';
    first = false;
    out += component(it.key());
    out += '=';
    out += component(description::text(it.value()));
  }
  return out;
}

}  // namespace hl::URL
