/*
 * Turns payloads into MessagePack bytes and back, checks bytes without building anything, and
 * renders a payload for the log. PayloadWriter appends to a string its caller owns, and
 * packPayload drives it over a tree of PayloadElement. In the other direction unpackPayload runs
 * PayloadReader over a view of the bytes, recursing per array, while scanMessagePack walks the
 * same format with a stack of counters and takes its rules as an argument. The two checks must
 * stay in step: a type, depth or count refused by one under kPayloadRules must be refused by the
 * other. The log functions share payloadDescribe.
 */
#include "im/QuvPayload.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace hl::im {
namespace {

// Reads a big-endian length of `size` bytes at `at` (the caller checked the bounds).
std::uint64_t payloadLength(const unsigned char* at, int size) {
  std::uint64_t value = 0;
  // The bytes must be unsigned here, or one above 0x7f would sign-extend and spoil the higher
  // bits. The bytes 9c 40 give 0x9c, then 0x9c00 | 0x40 = 40000.
  for (int i = 0; i < size; ++i) value = (value << 8) | at[i];
  return value;
}

// Reads one value at `pos` straight into its element, in one pass over the bytes:
// every check of scanMessagePack with the payload's rules, made as the value is read.
// `depth` counts the containers around the value.
class PayloadReader {
 public:
  explicit PayloadReader(std::string_view bytes)
      : m_data(reinterpret_cast<const unsigned char*>(bytes.data())), m_size(bytes.size()) {}

  // Expects a freshly constructed element: nil returns without writing to it, and the unsigned
  // forms leave `negative` as it is. On false the element may be half filled and must be dropped.
  bool read(PayloadElement& element, int depth) {
    using Type = PayloadElement::Type;
    if (m_pos >= m_size) return false;
    const unsigned char type = m_data[m_pos++];
    if (type <= 0x7f) {
      element.type = Type::Integer;
      element.integer = type;
      return true;
    }
    // The byte is itself the signed value: 0xe0 is -32 and 0xff is -1. These must be caught before
    // the switch, whose default would refuse them.
    if (type >= 0xe0) {
      setSigned(element, static_cast<std::int8_t>(type));
      return true;
    }
    if (type <= 0x8f) return false;  // fixmap: no map in a payload
    if (type <= 0x9f) return readArray(element, type & 0x0fu, depth);
    if (type <= 0xbf) return readRaw(element, type & 0x1fu);
    std::uint64_t n = 0;
    switch (type) {
      case 0xc0: return true;
      case 0xc2:
      case 0xc3:
        element.type = Type::Boolean;
        element.boolean = type == 0xc3;
        return true;
      case 0xca: {
        if (!take(4, n)) return false;
        // Narrowed to 32 bits first, so that memcpy copies the four bytes that hold the value on a
        // machine of either byte order. 3f c0 00 00 becomes 1.5, then widens to double.
        const auto bits = static_cast<std::uint32_t>(n);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        element.type = Type::Float;
        element.number = value;
        return true;
      }
      case 0xcb: {
        if (!take(8, n)) return false;
        element.type = Type::Float;
        std::memcpy(&element.number, &n, sizeof n);
        return true;
      }
      case 0xcc: case 0xcd: case 0xce: case 0xcf:
        // The four type bytes follow each other as the widths double: 0xcc gives 1 << 0 = 1 byte,
        // 0xcf gives 1 << 3 = 8.
        if (!take(1 << (type - 0xcc), n)) return false;
        element.type = Type::Integer;
        element.integer = n;
        return true;
      // The cast to the form's own width restores the sign: d0 df is read as 223, and as an int8
      // that is -33. Without it a negative number would come out as a large positive one.
      case 0xd0: if (!take(1, n)) return false; setSigned(element, static_cast<std::int8_t>(n)); return true;
      case 0xd1: if (!take(2, n)) return false; setSigned(element, static_cast<std::int16_t>(n)); return true;
      case 0xd2: if (!take(4, n)) return false; setSigned(element, static_cast<std::int32_t>(n)); return true;
      case 0xd3: if (!take(8, n)) return false; setSigned(element, static_cast<std::int64_t>(n)); return true;
      // The && matters: `n` holds the length only after take() has succeeded, and m_pos then
      // stands on the first content byte.
      case 0xda: return take(2, n) && readRaw(element, n);
      case 0xdb: return take(4, n) && readRaw(element, n);
      case 0xdc: return take(2, n) && readArray(element, n, depth);
      case 0xdd: return take(4, n) && readArray(element, n, depth);
      default:  // 0xc1, str 8, bin, ext, fixext and maps: not of the payload's form
        return false;
    }
  }

 private:
  // A big-endian number of `width` bytes.
  bool take(int width, std::uint64_t& value) {
    // m_pos never passes m_size, so the subtraction cannot wrap. Comparing against the bytes left,
    // not adding to m_pos, also keeps a huge length from overflowing in the checks below.
    if (m_size - m_pos < static_cast<std::size_t>(width)) return false;
    value = payloadLength(m_data + m_pos, width);
    m_pos += static_cast<std::size_t>(width);
    return true;
  }

  // Negative values are kept as such; the others read as plain integers, as the
  // unsigned forms do.
  static void setSigned(PayloadElement& element, std::int64_t value) {
    element.type = PayloadElement::Type::Integer;
    element.negative = value < 0;
    element.integer = static_cast<std::uint64_t>(value);
  }

  bool readRaw(PayloadElement& element, std::uint64_t length) {
    // Compared as 64 bits before the length is narrowed or memory is taken: a raw 32 that states
    // ff ff ff ff with two bytes left stops here.
    if (length > m_size - m_pos) return false;
    element.type = PayloadElement::Type::Bytes;
    element.bytes.assign(reinterpret_cast<const char*>(m_data + m_pos), static_cast<std::size_t>(length));
    m_pos += static_cast<std::size_t>(length);
    return true;
  }

  // An array is judged by its header before anything inside it is read or allocated:
  // its count against the form's, its depth, and against the bytes left (every value
  // takes at least one byte).
  bool readArray(PayloadElement& element, std::uint64_t count, int depth) {
    // The message array comes in at depth 0 and a body at depth 1, so an array at depth 2 is
    // refused even when it is empty. This is the same limit as the open.size() test in
    // scanMessagePack, whose stack is one longer than the depth.
    if (count > kPayloadRules.maxEntries || depth >= kPayloadRules.maxDepth || count > m_size - m_pos) return false;
    element.type = PayloadElement::Type::Array;
    // Gives `count` default elements, which is the state read() relies on. The vector is not
    // resized again, so the references taken by the loop stay valid during the recursion.
    element.elements.resize(static_cast<std::size_t>(count));
    for (PayloadElement& child : element.elements) {
      if (!read(child, depth + 1)) return false;
    }
    return true;
  }

  // Only points into the caller's bytes, which must outlive the reader. The elements get copies,
  // so the finished tree no longer depends on them.
  const unsigned char* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

}  // namespace

PayloadElement PayloadElement::unsignedInteger(std::uint64_t value) {
  PayloadElement e;
  e.type = Type::Integer;
  // `negative` stays false even from 2^63 up, which tells the writer and the log to take the bits
  // as unsigned.
  e.integer = value;
  return e;
}

PayloadElement PayloadElement::signedInteger(std::int64_t value) {
  PayloadElement e;
  e.type = Type::Integer;
  e.negative = value < 0;
  // Kept as two's complement: -2 is stored as 0xfffffffffffffffe, and asInt64() gives -2 back.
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

// --- Writing -------------------------------------------------------------------------------

void PayloadWriter::putBigEndian(unsigned char type, std::uint64_t value, int width) {
  // Room for the type byte and the widest number, so `width` may be at most 8.
  char bytes[9];
  bytes[0] = static_cast<char>(type);
  // Highest byte first: 40000 in two bytes is shifted by 8, then by 0, giving 9c 40. Bits above
  // the width fall away, which is what shortens a negative number: -129 in two bytes is ff 7f.
  for (int i = 0; i < width; ++i) bytes[1 + i] = static_cast<char>(value >> (8 * (width - 1 - i)));
  m_out.append(bytes, static_cast<std::size_t>(width) + 1);
}

// Writes the count alone. The caller must follow it with exactly that many values, or a reader
// will take the bytes after them for elements.
void PayloadWriter::arrayHeader(std::size_t count) {
  if (count < 16) {
    put(static_cast<unsigned char>(0x90 | count));
  } else if (count < 0x10000) {
    putBigEndian(0xdc, count, 2);
  } else {
    putBigEndian(0xdd, count, 4);
  }
}

void PayloadWriter::nil() { put(0xc0); }

void PayloadWriter::boolean(bool value) { put(value ? 0xc3 : 0xc2); }

void PayloadWriter::unsignedInteger(std::uint64_t value) {
  if (value < 0x80) {
    put(static_cast<unsigned char>(value));
  } else if (value < 0x100) {
    putBigEndian(0xcc, value, 1);
  } else if (value < 0x10000) {
    putBigEndian(0xcd, value, 2);
  } else if (value < 0x100000000) {
    putBigEndian(0xce, value, 4);
  } else {
    putBigEndian(0xcf, value, 8);
  }
}

void PayloadWriter::signedInteger(std::int64_t value) {
  // Non-negative values go through the unsigned forms, so a number has one encoding whichever
  // method wrote it: 128 is cc 80 and not d1 00 80.
  if (value >= 0) {
    unsignedInteger(static_cast<std::uint64_t>(value));
  } else if (value >= -32) {
    put(static_cast<unsigned char>(value));
  } else if (value >= -0x80) {
    putBigEndian(0xd0, static_cast<std::uint64_t>(value), 1);
  } else if (value >= -0x8000) {
    putBigEndian(0xd1, static_cast<std::uint64_t>(value), 2);
  } else if (value >= -0x80000000LL) {
    putBigEndian(0xd2, static_cast<std::uint64_t>(value), 4);
  } else {
    putBigEndian(0xd3, static_cast<std::uint64_t>(value), 8);
  }
}

void PayloadWriter::real(double value) {
  // Always float 64, a whole number too: the payload carries its time as a double.
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  putBigEndian(0xcb, bits, 8);
}

void PayloadWriter::rawHeader(std::size_t size) {
  // The lengths go straight from fixraw to raw 16: 31 is written as bf, 32 as da 00 20. The
  // one-byte length form, d9, is skipped on purpose, since the payload's reader refuses it.
  if (size < 32) {
    put(static_cast<unsigned char>(0xa0 | size));
  } else if (size < 0x10000) {
    putBigEndian(0xda, size, 2);
  } else {
    putBigEndian(0xdb, size, 4);
  }
}

void PayloadWriter::raw(std::string_view bytes) {
  rawHeader(bytes.size());
  m_out.append(bytes);
}

void PayloadWriter::element(const PayloadElement& element) {
  using Type = PayloadElement::Type;
  switch (element.type) {
    case Type::Nil: nil(); break;
    case Type::Boolean: boolean(element.boolean); break;
    case Type::Integer:
      // The flag decides, not the top bit of `integer`: the same 64 bits stand for -1 or for
      // UINT64_MAX.
      if (element.negative) {
        signedInteger(element.asInt64());
      } else {
        unsignedInteger(element.integer);
      }
      break;
    case Type::Float: real(element.number); break;
    case Type::Bytes: raw(element.bytes); break;
    case Type::Array:
      arrayHeader(element.elements.size());
      // The parameter hides the method of the same name, hence this->.
      for (const PayloadElement& child : element.elements) this->element(child);
      break;
    case Type::Map:
      put(0x80);  // an empty map: a map's entries are not kept
      break;
  }
}

std::string packPayload(const PayloadArray& array) {
  std::string out;
  PayloadWriter writer(out);
  writer.arrayHeader(array.size());
  for (const PayloadElement& element : array) writer.element(element);
  return out;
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
    // Counted before the value is read, so a container's own slot is already used up when its
    // children are pushed above it.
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
      // Starts engaged, so types without a length field pass the check after the switch. It
      // becomes empty only when length() finds the field cut short.
      std::optional<std::uint64_t> n = 0;
      switch (type) {
        case 0xc0: case 0xc2: case 0xc3: break;
        case 0xc1: return std::nullopt;
        case 0xc4: case 0xd9: if (rawOnly) return std::nullopt; n = length(1); skip = n.value_or(0); break;
        case 0xc5: if (rawOnly) return std::nullopt; n = length(2); skip = n.value_or(0); break;
        case 0xc6: if (rawOnly) return std::nullopt; n = length(4); skip = n.value_or(0); break;
        // The ext length leaves out the ext's own type byte, hence the + 1: c7 01 05 00 has length
        // 1 and skips 2.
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
          // One type byte and 1, 2, 4, 8 or 16 data bytes: 0xd4 skips 2 and 0xd8 skips 17.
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
    // The size is one for the outermost value plus one for each container around this one. With
    // maxDepth 2, an array inside the body meets a size of 3 and is refused.
    if (static_cast<int>(open.size()) > rules.maxDepth) return std::nullopt;
    // A pair is two values. The count came from at most 32 bits, so doubling it cannot overflow.
    const std::uint64_t children = isMap ? 2 * entries : entries;
    // Every value takes at least one byte, so a stated count beyond the bytes left is
    // a lie, found before anything is allocated for it.
    if (children > size - pos) return std::nullopt;
    if (children > 0) open.push_back(children);
  }
  return pos;
}

std::optional<PayloadElement> unpackPayload(std::string_view bytes) {
  PayloadElement payload;
  PayloadReader reader(bytes);
  // A failure deep in the tree comes back as one false, and the partly built payload is discarded
  // here.
  if (!reader.read(payload, 0)) return std::nullopt;
  return payload;
}

// --- Log form -----------------------------------------------------------------------------

namespace {

// An id is shown when it is short and made of letters, digits, '_' and '-' only, so
// no text and nothing that could forge a log line passes.
bool payloadIsPlainId(const std::string& bytes) {
  if (bytes.empty() || bytes.size() > 64) return false;
  // Taken as unsigned char because std::isalnum is undefined for negative values, which bytes from
  // 0x80 up can have as plain char.
  for (unsigned char c : bytes) {
    if (!(std::isalnum(c) || c == '_' || c == '-')) return false;
  }
  return true;
}

// `showId` speaks for this one element only. `depth` is 0 for a message array and 1 for its
// elements.
void payloadDescribe(std::string& out, const PayloadElement& element, bool showId, int depth) {
  using Type = PayloadElement::Type;
  switch (element.type) {
    case Type::Nil: out += "nil"; break;
    case Type::Boolean: out += element.boolean ? "true" : "false"; break;
    case Type::Integer:
      out += element.negative ? std::to_string(element.asInt64()) : std::to_string(element.integer);
      break;
    case Type::Float: {
      // 17 significant digits with sign, point and exponent take at most 24 characters, so 32 hold
      // the number and its end. A whole time shows without a fraction, as 1500000000.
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
      // Ends the recursion, so a tree built in memory, which has not passed the reader's depth
      // limit, cannot make the line grow without bound.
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
        // Ids are looked for at depth 0 only. Elements 3 and 4 of a nested array, such as a body,
        // show as lengths.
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
  // Depth 1 has no effect on a raw value. `showId` is what allows the quotes.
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
    // Starts the elements at depth 1 and picks 3 and 4 itself, so the text equals that of the same
    // array wrapped in a PayloadElement, without copying it into one.
    payloadDescribe(out, array[i], i == 3 || i == 4, 1);
  }
  return out + "]";
}

}  // namespace hl::im
