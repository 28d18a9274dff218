/*
 * Turns the result codes of an answer, which may arrive as number, boolean or text, into one
 * integer, and builds the success tests on it. Both tests go through `code`, which hands texts to
 * `leadingInteger`. Nothing here reports an error: unusable input becomes 0, which one convention
 * counts as success and the other as failure.
 */
#include "platform/Envelope.h"

#include <cmath>
#include <limits>

#include "platform/DataBaseModel.h"

namespace hl::envelope {
namespace {

// Leading integer of a text: optional spaces, an optional sign, digits; saturates
// instead of overflowing.
long long leadingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  bool negative = false;
  // The sign is consumed even without digits after it, so "-" gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr long long kMax = std::numeric_limits<long long>::max();
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int digit = text[i] - '0';
    // Tests before multiplying: at 922337203685477580 a next digit 7 still fits exactly, while 8
    // saturates.
    if (value > (kMax - digit) / 10) return negative ? std::numeric_limits<long long>::min() : kMax;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

}  // namespace

long long code(const kit::Json& envelope, std::string_view key) {
  if (!envelope.is_object()) return 0;
  auto it = envelope.find(key);
  if (it == envelope.end()) return 0;
  const kit::Json& v = *it;
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_unsigned()) {
    auto u = v.get<unsigned long long>();
    return u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
               ? std::numeric_limits<long long>::max()
               : static_cast<long long>(u);
  }
  if (v.is_number_float()) {
    double d = std::trunc(v.get<double>());
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(d)) return 0;
    // The bounds lie just inside the 64-bit range, so the cast never overflows; infinities end
    // here too.
    if (d >= 9.2e18) return std::numeric_limits<long long>::max();
    if (d <= -9.2e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(d);
  }
  if (v.is_string()) return leadingInteger(v.get_ref<const std::string&>());
  return 0;
}

bool retSucceeded(const kit::Json& envelope) { return code(envelope, "ret") == 0; }

bool resultSucceeded(const kit::Json& envelope) { return code(envelope, "result") == 1; }

std::string msg(const kit::Json& envelope) { return DictStringForKey(envelope, "msg").value_or(std::string()); }

}  // namespace hl::envelope
