// Fuzzes the reader of instant-message payloads from the broker: the strict
// MessagePack reader, the checks and the messages filled from it, media files
// included. The keyed archive reader gets the same bytes.
//
// The payload reader reads its bytes in one pass; it must take and refuse exactly what
// the strict scan with the payload's rules followed by msgpack-cxx's unpacker within
// the same bounds would, and give the same tree. And what it reads, packed again,
// reads back the same.
#include <msgpack.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzSandbox.h"
#include "im/QuvMessage.h"
#include "im/QuvPayload.h"

namespace {

using hl::im::PayloadElement;

PayloadElement imPayloadFuzzFromObject(const msgpack::object& object) {
  PayloadElement element;
  using Type = PayloadElement::Type;
  switch (object.type) {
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
    case msgpack::type::ARRAY:
      element.type = Type::Array;
      for (std::uint32_t i = 0; i < object.via.array.size; ++i) {
        element.elements.push_back(imPayloadFuzzFromObject(object.via.array.ptr[i]));
      }
      break;
    default:  // nil; maps, bin and ext never pass the scan
      break;
  }
  return element;
}

// The reference reading: the strict scan, then msgpack-cxx within the same bounds.
std::optional<PayloadElement> imPayloadFuzzReference(std::string_view bytes) {
  std::optional<std::size_t> end = hl::im::scanMessagePack(bytes, hl::im::kPayloadRules);
  if (!end) return std::nullopt;
  try {
    std::size_t offset = 0;
    const msgpack::unpack_limit limits(hl::im::kPayloadMaxElements, 0, 0xffffffff, 0, 0, hl::im::kPayloadMaxDepth);
    msgpack::object_handle handle = msgpack::unpack(bytes.data(), *end, offset, nullptr, nullptr, limits);
    return imPayloadFuzzFromObject(handle.get());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool imPayloadFuzzSame(const PayloadElement& a, const PayloadElement& b) {
  if (a.type != b.type || a.boolean != b.boolean || a.negative != b.negative || a.integer != b.integer ||
      a.bytes != b.bytes || a.elements.size() != b.elements.size()) {
    return false;
  }
  // The same bits: NaNs compare unequal as numbers.
  if (std::memcmp(&a.number, &b.number, sizeof a.number) != 0) return false;
  for (std::size_t i = 0; i < a.elements.size(); ++i) {
    if (!imPayloadFuzzSame(a.elements[i], b.elements[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hl::fuzz::useTemporarySandbox();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<PayloadElement> read = hl::im::unpackPayload(bytes);
  std::optional<PayloadElement> reference = imPayloadFuzzReference(bytes);
  if (read.has_value() != reference.has_value() || (read && !imPayloadFuzzSame(*read, *reference))) std::abort();
  if (read && read->isArray()) {
    std::optional<PayloadElement> again = hl::im::unpackPayload(hl::im::packPayload(read->elements));
    if (!again || !imPayloadFuzzSame(*again, *read)) std::abort();
  }
  if (hl::im::QuvMessagePtr message = hl::im::QuvMessageFromPayload(bytes)) {
    // Media of received messages go to new files; this run's go again.
    if (auto* voice = dynamic_cast<hl::im::QuvMessageVoice*>(message.get())) hl::fuzz::removeWrittenFile(voice->path);
    if (auto* picture = dynamic_cast<hl::im::QuvMessageFileImage*>(message.get())) hl::fuzz::removeWrittenFile(picture->thumbnailPath);
  }
  hl::im::QuvUnarchiveMessage(bytes);
  return 0;
}
