#pragma once
// The MessagePack payload that carries one instant message between users: one array
// of 7 elements (text, command) or 8 (voice, picture, file):
//   [version 1, kind, chat type, sender id, receiver id, text, time, (body)]
// Texts and bytes go out in the raw family only (fixraw, raw 16, raw 32), integers
// in their shortest form, the time as float 64. The reader takes only that family
// and that form: a payload holding str 8, bin, ext, the byte 0xc1 or a map, an array
// longer or deeper than the form's, or cut short, is refused.
#include <cstddef>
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

// Writes a payload's bytes as it goes, in one pass and without a tree of elements:
// integers in their shortest form, the time as float 64, texts and bytes as raw (never
// str 8 or bin). A large body (a voice file) can be read straight into place after its
// rawHeader().
class PayloadWriter {
 public:
  explicit PayloadWriter(std::string& out) : m_out(out) {}

  void arrayHeader(std::size_t count);
  void nil();
  void boolean(bool value);
  void unsignedInteger(std::uint64_t value);
  void signedInteger(std::int64_t value);
  void real(double value);
  void raw(std::string_view bytes);
  // The header of a raw of `size` bytes; the caller appends them to bytes().
  void rawHeader(std::size_t size);
  void element(const PayloadElement& element);

  std::string& bytes() { return m_out; }

 private:
  void put(unsigned char byte) { m_out.push_back(static_cast<char>(byte)); }
  void putBigEndian(unsigned char type, std::uint64_t value, int width);

  std::string& m_out;
};

// Packs the array (texts and bytes as raw, never str 8 or bin).
std::string packPayload(const PayloadArray& array);

// The payload's form bounds its arrays: a message has at most 8 elements (the version,
// the header, the text slot, the time and a body) and a body at most 7 (a picture's),
// two levels in all, and no map anywhere. No array may hold more than 8 (a few surplus
// elements are still ignored, as the form allows) nor lie deeper: a publish that claims
// more is refused from its headers alone, before anything is allocated for it.
inline constexpr std::uint64_t kPayloadMaxElements = 8;
inline constexpr int kPayloadMaxDepth = 2;

// Reads one MessagePack value in the raw generation of the format, within the form's
// bounds above, trusting no stated length. Nothing for bytes that hold str 8, bin,
// ext, fixext, 0xc1 or a map, an array longer or deeper than the form allows, or that
// are cut short. Bytes after the value are ignored.
std::optional<PayloadElement> unpackPayload(std::string_view bytes);

// The payload as log lines show it: numbers as they are, arrays and maps by their
// shape, and of the bytes only the sender and receiver ids of a message array
// (elements 3 and 4, when short and plain) — every other byte field, texts and media
// alike, shows as its length ("<5 bytes>"). Bounded whatever the tree holds: at most
// kPayloadMaxElements elements of an array are shown (then "… N more"), four levels.
std::string describePayloadForLog(const PayloadElement& payload);
std::string describePayloadForLog(const PayloadArray& array);
// One id the same way: quoted when short and plain, else its length.
std::string describeIdForLog(const std::optional<std::string>& id);

// What a scan lets through.
struct MessagePackRules {
  bool rawOnly = true;  // the payload's raw generation only: no str 8, bin or ext
  bool maps = false;
  int maxDepth = kPayloadMaxDepth;                 // levels of arrays and maps
  std::uint64_t maxEntries = kPayloadMaxElements;  // elements of an array, pairs of a map
};
// The received payload's rules, and the message archive's (the whole current format:
// a map of the message's keys).
inline constexpr MessagePackRules kPayloadRules{};
inline constexpr MessagePackRules kArchiveRules{false, true, 2, UINT64_MAX};

// Checks that `bytes` begin with one well-formed MessagePack value that keeps the
// rules and returns its length.
std::optional<std::size_t> scanMessagePack(std::string_view bytes, const MessagePackRules& rules);

}  // namespace hl::im
