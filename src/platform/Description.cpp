#include "platform/Description.h"

#include <charconv>
#include <cmath>

#include "kit/foundation/Text.h"

namespace hl::description {
namespace {

std::string indent(int level) { return std::string(static_cast<std::size_t>(level) * 4, ' '); }

// Texts inside an array or dictionary description are quoted unless they consist
// only of letters, digits and "_$/:.-"; inside quotes, quote, backslash and control
// characters are escaped and non-ASCII text is written as \Uxxxx UTF-16 units.
bool needsQuotes(const std::string& s) {
  if (s.empty()) return true;
  for (unsigned char c : s) {
    bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
                 c == '/' || c == ':' || c == '.' || c == '-';
    if (!plain) return true;
  }
  return false;
}

std::string quoted(const std::string& s) {
  if (!needsQuotes(s)) return s;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char16_t u : kit::text::toUtf16(s)) {
    switch (u) {
      case u'"':
        out += "\\\"";
        break;
      case u'\\':
        out += "\\\\";
        break;
      case u'\n':
        out += "\\n";
        break;
      case u'\t':
        out += "\\t";
        break;
      case u'\r':
        out += "\\r";
        break;
      default:
        if (u >= 0x20 && u < 0x7F) {
          out += static_cast<char>(u);
        } else {
          out += "\\U";
          for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 0xF];
        }
    }
  }
  return out + "\"";
}

// Null and numbers; anything else that is no container or text (binary values,
// which no decoded answer holds) prints as nothing.
std::string scalar(const kit::Json& value) {
  if (value.is_null()) return "<null>";
  return number(value).value_or(std::string());
}

// One value at nesting `level`. Containers open with their own indentation, which
// gives the platform's familiar doubled indentation of nested containers.
// Answers come from outside: nesting deeper than any real answer prints as "..."
// instead of recursing without bound.
constexpr int kMaxDepth = 200;

std::string describe(const kit::Json& value, int level) {
  if (level > kMaxDepth && (value.is_array() || value.is_object())) return "...";
  if (value.is_array()) {
    std::string out = indent(level) + "(\n";
    for (std::size_t i = 0; i < value.size(); ++i) {
      out += indent(level + 1) + describe(value[i], level + 1);
      out += (i + 1 < value.size()) ? ",\n" : "\n";
    }
    return out + indent(level) + ")";
  }
  if (value.is_object()) {
    std::string out = indent(level) + "{\n";
    for (const auto& [key, item] : value.items()) {
      out += indent(level + 1) + quoted(key) + " = " + describe(item, level + 1) + ";\n";
    }
    return out + indent(level) + "}";
  }
  if (value.is_string()) return quoted(value.get<std::string>());
  return scalar(value);
}

}  // namespace

std::optional<std::string> number(const kit::Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (value.is_number_float()) {
    double d = value.get<double>();
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    if (ec != std::errc()) return std::to_string(d);
    return std::string(buf, end);
  }
  return std::nullopt;
}

std::string text(const kit::Json& value) {
  if (value.is_string()) return value.get<std::string>();
  return describe(value, 0);
}

}  // namespace hl::description
