#include "im/QuvPayload.h"

#include <msgpack.hpp>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>

namespace hl::im {
namespace {

// Always float 64: msgpack-c's own pack_double writes a whole number as an integer,
// while the payload carries its time as a double.
void quvPackFloat64(msgpack::sbuffer& buffer, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  char bytes[9];
  bytes[0] = static_cast<char>(0xcb);
  for (int i = 0; i < 8; ++i) bytes[1 + i] = static_cast<char>(bits >> (56 - 8 * i));
  buffer.write(bytes, sizeof bytes);
}

void payloadPackElement(msgpack::sbuffer& buffer, msgpack::packer<msgpack::sbuffer>& packer, const PayloadElement& element) {
  using Type = PayloadElement::Type;
  switch (element.type) {
    case Type::Nil:
      packer.pack_nil();
      break;
    case Type::Boolean:
      element.boolean ? packer.pack_true() : packer.pack_false();
      break;
    case Type::Integer:
      // msgpack-c writes every integer in its shortest form.
      if (element.negative) {
        packer.pack_int64(element.asInt64());
      } else {
        packer.pack_uint64(element.integer);
      }
      break;
    case Type::Float:
      quvPackFloat64(buffer, element.number);
      break;
    case Type::Bytes:
      packer.pack_v4raw(static_cast<std::uint32_t>(element.bytes.size()));
      packer.pack_v4raw_body(element.bytes.data(), static_cast<std::uint32_t>(element.bytes.size()));
      break;
    case Type::Array:
      packer.pack_array(static_cast<std::uint32_t>(element.elements.size()));
      for (const PayloadElement& child : element.elements) payloadPackElement(buffer, packer, child);
      break;
    case Type::Map:
      packer.pack_map(0);
      break;
  }
}

// Reads a big-endian length of `size` bytes at `at` (the caller checked the bounds).
std::uint64_t payloadLength(const unsigned char* at, int size) {
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | at[i];
  return value;
}

PayloadElement payloadFromObject(const msgpack::object& object) {
  PayloadElement element;
  using Type = PayloadElement::Type;
  switch (object.type) {
    case msgpack::type::NIL:
      break;
    case msgpack::type::BOOLEAN:
      element.type = Type::Boolean;
      element.boolean = object.via.boolean;
      break;
    case msgpack::type::POSITIVE_INTEGER:
      element.type = Type::Integer;
      element.integer = object.via.u64;
      break;
    case msgpack::type::NEGATIVE_INTEGER:
      element.type = Type::Integer;
      element.negative = true;
      element.integer = static_cast<std::uint64_t>(object.via.i64);
      break;
    case msgpack::type::FLOAT32:
    case msgpack::type::FLOAT64:
      element.type = Type::Float;
      element.number = object.via.f64;
      break;
    case msgpack::type::STR:
      element.type = Type::Bytes;
      element.bytes.assign(object.via.str.ptr, object.via.str.size);
      break;
    case msgpack::type::BIN:
      element.type = Type::Bytes;
      element.bytes.assign(object.via.bin.ptr, object.via.bin.size);
      break;
    case msgpack::type::ARRAY:
      element.type = Type::Array;
      element.elements.reserve(object.via.array.size);
      for (std::uint32_t i = 0; i < object.via.array.size; ++i) {
        element.elements.push_back(payloadFromObject(object.via.array.ptr[i]));
      }
      break;
    case msgpack::type::MAP:
      element.type = Type::Map;
      break;
    default:  // ext: refused by the scan before it gets here
      break;
  }
  return element;
}

}  // namespace

PayloadElement PayloadElement::unsignedInteger(std::uint64_t value) {
  PayloadElement e;
  e.type = Type::Integer;
  e.integer = value;
  return e;
}

PayloadElement PayloadElement::signedInteger(std::int64_t value) {
  PayloadElement e;
  e.type = Type::Integer;
  e.negative = value < 0;
  e.integer = static_cast<std::uint64_t>(value);
  return e;
}

PayloadElement PayloadElement::real(double value) {
  PayloadElement e;
  e.type = Type::Float;
  e.number = value;
  return e;
}

PayloadElement PayloadElement::raw(std::string bytes) {
  PayloadElement e;
  e.type = Type::Bytes;
  e.bytes = std::move(bytes);
  return e;
}

PayloadElement PayloadElement::array(std::vector<PayloadElement> elements) {
  PayloadElement e;
  e.type = Type::Array;
  e.elements = std::move(elements);
  return e;
}

const char* PayloadElement::typeName(Type type) {
  switch (type) {
    case Type::Nil: return "Nil";
    case Type::Boolean: return "Boolean";
    case Type::Integer: return "Integer";
    case Type::Float: return "Float";
    case Type::Bytes: return "Bytes";
    case Type::Array: return "Array";
    case Type::Map: return "Map";
  }
  return "Nil";
}

std::string packPayload(const PayloadArray& array) {
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> packer(buffer);
  packer.pack_array(static_cast<std::uint32_t>(array.size()));
  for (const PayloadElement& element : array) payloadPackElement(buffer, packer, element);
  return std::string(buffer.data(), buffer.size());
}

std::optional<std::size_t> scanMessagePack(std::string_view bytes, const MessagePackRules& rules) {
  const bool rawOnly = rules.rawOnly;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t pos = 0;
  // Values still to read at each open level; the outermost level holds the one value.
  std::vector<std::uint64_t> open{1};
  while (!open.empty()) {
    if (open.back() == 0) {
      open.pop_back();
      continue;
    }
    --open.back();
    if (pos >= size) return std::nullopt;
    const unsigned char type = data[pos++];
    std::uint64_t skip = 0;     // bytes of the value after its type byte
    std::uint64_t entries = 0;  // an array's elements or a map's pairs
    bool isContainer = false;
    bool isMap = false;
    auto length = [&](int width) -> std::optional<std::uint64_t> {
      if (size - pos < static_cast<std::size_t>(width)) return std::nullopt;
      std::uint64_t value = payloadLength(data + pos, width);
      pos += static_cast<std::size_t>(width);
      return value;
    };
    if (type <= 0x7f || type >= 0xe0) {
      // fixint
    } else if (type <= 0x8f) {
      entries = type & 0x0fu;
      isContainer = isMap = true;
    } else if (type <= 0x9f) {
      entries = type & 0x0fu;
      isContainer = true;
    } else if (type <= 0xbf) {
      skip = type & 0x1fu;
    } else {
      std::optional<std::uint64_t> n = 0;
      switch (type) {
        case 0xc0: case 0xc2: case 0xc3: break;
        case 0xc1: return std::nullopt;
        case 0xc4: case 0xd9: if (rawOnly) return std::nullopt; n = length(1); skip = n.value_or(0); break;
        case 0xc5: if (rawOnly) return std::nullopt; n = length(2); skip = n.value_or(0); break;
        case 0xc6: if (rawOnly) return std::nullopt; n = length(4); skip = n.value_or(0); break;
        case 0xc7: if (rawOnly) return std::nullopt; n = length(1); skip = n.value_or(0) + 1; break;
        case 0xc8: if (rawOnly) return std::nullopt; n = length(2); skip = n.value_or(0) + 1; break;
        case 0xc9: if (rawOnly) return std::nullopt; n = length(4); skip = n.value_or(0) + 1; break;
        case 0xca: skip = 4; break;
        case 0xcb: skip = 8; break;
        case 0xcc: case 0xd0: skip = 1; break;
        case 0xcd: case 0xd1: skip = 2; break;
        case 0xce: case 0xd2: skip = 4; break;
        case 0xcf: case 0xd3: skip = 8; break;
        case 0xd4: case 0xd5: case 0xd6: case 0xd7: case 0xd8:
          if (rawOnly) return std::nullopt;
          skip = 1 + (std::uint64_t{1} << (type - 0xd4));
          break;
        case 0xda: n = length(2); skip = n.value_or(0); break;
        case 0xdb: n = length(4); skip = n.value_or(0); break;
        case 0xdc: n = length(2); entries = n.value_or(0); isContainer = true; break;
        case 0xdd: n = length(4); entries = n.value_or(0); isContainer = true; break;
        case 0xde: n = length(2); entries = n.value_or(0); isContainer = isMap = true; break;
        case 0xdf: n = length(4); entries = n.value_or(0); isContainer = isMap = true; break;
        default: return std::nullopt;
      }
      if (!n) return std::nullopt;
    }
    if (skip > size - pos) return std::nullopt;
    pos += static_cast<std::size_t>(skip);
    if (!isContainer) continue;
    // A container is judged by its header, before anything inside it is read: kind,
    // count and depth (empty ones too, as the unpacker counts them).
    if (isMap && !rules.maps) return std::nullopt;
    if (entries > rules.maxEntries) return std::nullopt;
    if (static_cast<int>(open.size()) > rules.maxDepth) return std::nullopt;
    const std::uint64_t children = isMap ? 2 * entries : entries;
    // Every value takes at least one byte, so a stated count beyond the bytes left is
    // a lie, found before anything is allocated for it.
    if (children > size - pos) return std::nullopt;
    if (children > 0) open.push_back(children);
  }
  return pos;
}

std::optional<PayloadElement> unpackPayload(std::string_view bytes) {
  std::optional<std::size_t> end = scanMessagePack(bytes, kPayloadRules);
  if (!end) return std::nullopt;
  try {
    std::size_t offset = 0;
    // The unpacker keeps the same bounds (no map, no bin or ext body, the form's array
    // length and depth), so it never builds more than the scan let through.
    const msgpack::unpack_limit limits(kPayloadMaxElements, 0, 0xffffffff, 0, 0, kPayloadMaxDepth);
    // Strings are referenced in `bytes`, not copied into the zone: they are copied
    // once, into the element tree, before the zone goes.
    msgpack::object_handle handle = msgpack::unpack(
        bytes.data(), *end, offset, [](msgpack::type::object_type, std::size_t, void*) { return true; }, nullptr,
        limits);
    return payloadFromObject(handle.get());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// --- Log form -----------------------------------------------------------------------------

namespace {

// An id is shown when it is short and made of letters, digits, '_' and '-' only, so
// no text and nothing that could forge a log line passes.
bool payloadIsPlainId(const std::string& bytes) {
  if (bytes.empty() || bytes.size() > 64) return false;
  for (unsigned char c : bytes) {
    if (!(std::isalnum(c) || c == '_' || c == '-')) return false;
  }
  return true;
}

void payloadDescribe(std::string& out, const PayloadElement& element, bool showId, int depth) {
  using Type = PayloadElement::Type;
  switch (element.type) {
    case Type::Nil: out += "nil"; break;
    case Type::Boolean: out += element.boolean ? "true" : "false"; break;
    case Type::Integer:
      out += element.negative ? std::to_string(element.asInt64()) : std::to_string(element.integer);
      break;
    case Type::Float: {
      char number[32];
      std::snprintf(number, sizeof number, "%.17g", element.number);
      out += number;
      break;
    }
    case Type::Bytes:
      if (showId && payloadIsPlainId(element.bytes)) {
        out += '"' + element.bytes + '"';
      } else {
        out += "<" + std::to_string(element.bytes.size()) + " bytes>";
      }
      break;
    case Type::Array:
      if (depth >= 4) {
        out += "[" + std::to_string(element.elements.size()) + " elements]";
        break;
      }
      out += '[';
      for (std::size_t i = 0; i < element.elements.size(); ++i) {
        if (i) out += ", ";
        if (i == kPayloadMaxElements) {
          out += "… " + std::to_string(element.elements.size() - i) + " more";
          break;
        }
        payloadDescribe(out, element.elements[i], depth == 0 && (i == 3 || i == 4), depth + 1);
      }
      out += ']';
      break;
    case Type::Map: out += "{map}"; break;
  }
}

}  // namespace

std::string describePayloadForLog(const PayloadElement& payload) {
  std::string out;
  payloadDescribe(out, payload, false, 0);
  return out;
}

std::string describeIdForLog(const std::optional<std::string>& id) {
  if (!id) return "nil";
  std::string out;
  payloadDescribe(out, PayloadElement::raw(*id), true, 1);
  return out;
}

std::string describePayloadForLog(const PayloadArray& array) {
  std::string out = "[";
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (i) out += ", ";
    if (i == kPayloadMaxElements) {
      out += "… " + std::to_string(array.size() - i) + " more";
      break;
    }
    payloadDescribe(out, array[i], i == 3 || i == 4, 1);
  }
  return out + "]";
}

}  // namespace hl::im
