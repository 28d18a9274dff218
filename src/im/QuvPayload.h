#pragma once
// The MessagePack payload that carries one instant message between users: one array
// of 7 elements (text, command) or 8 (voice, picture, file):
//   [version 1, kind, chat type, sender id, receiver id, text, time, (body)]
// Texts and bytes go out in the raw family only (fixraw, raw 16, raw 32), integers
// in their shortest form, the time as float 64. The reader takes only that family:
// a payload holding str 8, bin, ext or the byte 0xc1, or cut short, is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hl::im {

// One element of a payload, as packed or as read.
struct PayloadElement {
  enum class Type { Nil, Boolean, Integer, Float, Bytes, Array, Map };

  Type type = Type::Nil;
  bool boolean = false;
  bool negative = false;        // Integer: below zero
  std::uint64_t integer = 0;    // Integer: the value (two's complement when negative)
  double number = 0;            // Float
  std::string bytes;            // Bytes
  std::vector<PayloadElement> elements;  // Array (a map's entries are not kept)

  static PayloadElement unsignedInteger(std::uint64_t value);
  static PayloadElement signedInteger(std::int64_t value);
  static PayloadElement real(double value);
  static PayloadElement raw(std::string bytes);
  static PayloadElement array(std::vector<PayloadElement> elements);

  bool isInteger() const { return type == Type::Integer; }
  bool isBytes() const { return type == Type::Bytes; }
  bool isArray() const { return type == Type::Array; }
  std::int64_t asInt64() const { return static_cast<std::int64_t>(integer); }
  std::int32_t asInt32() const { return static_cast<std::int32_t>(integer); }
  // The type's name in log lines ("Integer", "Bytes", …).
  static const char* typeName(Type type);
};

using PayloadArray = std::vector<PayloadElement>;

// Packs the array (texts and bytes as raw, never str 8 or bin).
std::string packPayload(const PayloadArray& array);

// Reads one MessagePack value in the raw generation of the format: bounds-checked,
// at most kPayloadMaxDepth levels deep, trusting no stated length. Nothing for bytes
// that hold str 8, bin, ext, fixext or 0xc1, or that are cut short. Bytes after the
// value are ignored.
inline constexpr int kPayloadMaxDepth = 16;
std::optional<PayloadElement> unpackPayload(std::string_view bytes);

// The payload as log lines show it: numbers as they are, arrays and maps by their
// shape, and of the bytes only the sender and receiver ids of a message array
// (elements 3 and 4, when short and plain) — every other byte field, texts and media
// alike, shows as its length ("<5 bytes>").
std::string describePayloadForLog(const PayloadElement& payload);
std::string describePayloadForLog(const PayloadArray& array);
// One id the same way: quoted when short and plain, else its length.
std::string describeIdForLog(const std::optional<std::string>& id);

// Checks that `bytes` begin with one well-formed MessagePack value and returns its
// length. `rawOnly`: the payload's rules (no str 8, bin or ext); otherwise the whole
// current format is allowed (the message archive).
std::optional<std::size_t> scanMessagePack(std::string_view bytes, bool rawOnly, int maxDepth = kPayloadMaxDepth);

}  // namespace hl::im
