/*
 * Turns a byte stream into whole MQTT packets, reads the fields of CONNECT and PUBLISH, and builds
 * outgoing packets as byte strings. Incoming bytes gather in a FrameReader, whose next() cuts off
 * one packet and notes where its body begins; the parsers then walk that body field by field and
 * answer nullopt when a field does not fit. Going out, the append helpers put a body together and
 * mqttPacket() sets the type byte and the length before it. Connect links the service's own
 * CONNECT, which is read here, to the standard form, which is written here.
 */
#include "standin/MqttFrames.h"

namespace standin::mqtt {
namespace {

// Reads MQTT's length-prefixed strings and big-endian numbers off a body.
class MqttFieldReader {
 public:
  // The reader only views the bytes, so the packet must outlive it. After a failed read the
  // position may already be past a length prefix, so fields read later mean nothing.
  explicit MqttFieldReader(std::string_view bytes) : m_bytes(bytes) {}
  std::optional<std::uint16_t> u16() {
    if (m_bytes.size() < 2) return std::nullopt;
    // The casts to unsigned char keep bytes from 0x80 up from turning negative where char is
    // signed. Bytes 0x01 0x02 give 258.
    auto value = static_cast<std::uint16_t>((static_cast<unsigned char>(m_bytes[0]) << 8) |
                                            static_cast<unsigned char>(m_bytes[1]));
    m_bytes.remove_prefix(2);
    return value;
  }
  std::optional<std::uint8_t> u8() {
    if (m_bytes.empty()) return std::nullopt;
    auto value = static_cast<std::uint8_t>(m_bytes[0]);
    m_bytes.remove_prefix(1);
    return value;
  }
  std::optional<std::string> text() {
    auto length = u16();
    if (!length || m_bytes.size() < *length) return std::nullopt;
    std::string value(m_bytes.substr(0, *length));
    m_bytes.remove_prefix(*length);
    return value;
  }
  std::string_view rest() const { return m_bytes; }

 private:
  std::string_view m_bytes;
};

// Writes seven bits a byte, lowest first, with the top bit set while more follow. 321 leaves 65
// with 2 still to come, so the bytes are 0xC1 0x02; zero still writes one byte.
void mqttAppendLength(std::string& out, std::size_t length) {
  do {
    auto byte = static_cast<unsigned char>(length & 0x7F);
    length >>= 7;
    if (length) byte |= 0x80;
    out.push_back(static_cast<char>(byte));
  } while (length);
}

void mqttAppendU16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value >> 8));
  out.push_back(static_cast<char>(value & 0xFF));
}

// The text must fit the 16-bit length prefix, that is 65535 bytes at most.
void mqttAppendText(std::string& out, std::string_view text) {
  mqttAppendU16(out, static_cast<std::uint16_t>(text.size()));
  out.append(text);
}

std::string mqttPacket(std::uint8_t header, const std::string& body) {
  std::string out(1, static_cast<char>(header));
  mqttAppendLength(out, body.size());
  out += body;
  return out;
}

}  // namespace

// Nothing is consumed until a packet is complete, so a partial one is parsed again from its first
// byte after the next feed().
std::optional<Packet> FrameReader::next() {
  if (m_failed) return std::nullopt;
  std::string_view data = std::string_view(m_buffer).substr(m_start);
  if (data.size() < 2) return std::nullopt;
  std::size_t length = 0;
  std::size_t i = 1;
  for (;; ++i) {
    // The length takes bytes 1 to 4; reaching a fifth means the fourth still announced another.
    if (i > 4) {
      m_failed = true;
      return std::nullopt;
    }
    if (i >= data.size()) return std::nullopt;
    auto byte = static_cast<unsigned char>(data[i]);
    length |= static_cast<std::size_t>(byte & 0x7F) << (7 * (i - 1));
    if (!(byte & 0x80)) break;
  }
  // Checked before waiting for the body, so an oversized packet is refused from its header alone
  // instead of being buffered.
  if (length > m_maxPacket) {
    m_failed = true;
    return std::nullopt;
  }
  // A one-byte length of 10 leaves i at 1: the total is 12 and the body starts at offset 2.
  const std::size_t total = i + 1 + length;
  if (data.size() < total) return std::nullopt;
  Packet packet{std::string(data.substr(0, total)), i + 1};
  m_start += total;
  // Consumed bytes are dropped when nothing is left or more than 65536 have piled up, which avoids
  // moving the buffer for each small packet.
  if (m_start == m_buffer.size() || m_start > (1 << 16)) {
    m_buffer.erase(0, m_start);
    m_start = 0;
  }
  return packet;
}

std::optional<Connect> parseImqConnect(const Packet& packet) {
  if (packet.type() != kConnect || packet.flags() != 0) return std::nullopt;
  MqttFieldReader in(packet.body());
  auto name = in.text();
  auto level = in.u8();
  auto flags = in.u8();
  auto keepAlive = in.u16();
  if (!name || *name != "IMQ" || !level || *level != 3 || !flags || !keepAlive) return std::nullopt;
  if (*flags & 0x01) return std::nullopt;  // reserved
  Connect connect;
  connect.flags = *flags;
  connect.keepAlive = *keepAlive;
  auto clientId = in.text();
  if (!clientId) return std::nullopt;
  connect.clientId = std::move(*clientId);
  if (*flags & kConnectWill) {
    connect.willTopic = in.text();
    connect.willMessage = in.text();
    if (!connect.willTopic || !connect.willMessage) return std::nullopt;
  } else if (*flags & 0x38) {
    return std::nullopt;  // will QoS or retain without a will
  }
  if (*flags & kConnectUsername) {
    connect.username = in.text();
    if (!connect.username) return std::nullopt;
  }
  if (*flags & kConnectPassword) {
    if (!(*flags & kConnectUsername)) return std::nullopt;  // a password only with a user name
    connect.password = in.text();
    if (!connect.password) return std::nullopt;
  }
  // The explicit size 3 is needed because a plain literal would end at its first zero byte. Fewer,
  // more or other trailing bytes are refused.
  if (in.rest() != std::string_view("\0\0\0", 3)) return std::nullopt;
  return connect;
}

// The flags are written as they stand, so they must agree with the optional fields that are set.
// The order of will, user name and password is fixed by the protocol.
std::string mqisdpConnect(const Connect& connect) {
  std::string body;
  mqttAppendText(body, "MQIsdp");
  body.push_back(3);
  body.push_back(static_cast<char>(connect.flags));
  mqttAppendU16(body, connect.keepAlive);
  mqttAppendText(body, connect.clientId);
  if (connect.willTopic) mqttAppendText(body, *connect.willTopic);
  if (connect.willMessage) mqttAppendText(body, *connect.willMessage);
  if (connect.username) mqttAppendText(body, *connect.username);
  if (connect.password) mqttAppendText(body, *connect.password);
  return mqttPacket(0x10, body);
}

std::optional<Publish> parsePublish(const Packet& packet) {
  if (packet.type() != kPublish) return std::nullopt;
  MqttFieldReader in(packet.body());
  auto topic = in.text();
  if (!topic) return std::nullopt;
  Publish publish;
  publish.topic = std::move(*topic);
  // Flags 0x03 give QoS 1 with retain; the DUP bit, 0x08, is left out.
  publish.qos = (packet.flags() >> 1) & 0x03;
  publish.retain = (packet.flags() & 0x01) != 0;
  if (publish.qos == 3) return std::nullopt;
  if (publish.qos > 0) {
    auto messageId = in.u16();
    if (!messageId) return std::nullopt;
    publish.messageId = *messageId;
  }
  return publish;
}

std::string connack(std::uint8_t code) { return std::string{0x20, 0x02, 0x00, static_cast<char>(code)}; }

std::string puback(std::uint16_t messageId) {
  std::string body;
  mqttAppendU16(body, messageId);
  return mqttPacket(0x40, body);
}

std::string disconnect() { return std::string{static_cast<char>(0xE0), 0x00}; }

std::string subscribe(std::uint16_t messageId, const std::vector<std::string>& topics, std::uint8_t qos) {
  std::string body;
  mqttAppendU16(body, messageId);
  for (const auto& topic : topics) {
    mqttAppendText(body, topic);
    body.push_back(static_cast<char>(qos));
  }
  return mqttPacket(0x82, body);
}

std::string publish(std::uint8_t flags, std::string_view topic, std::uint16_t messageId, std::string_view payload) {
  std::string body;
  mqttAppendText(body, topic);
  // Only QoS 1 and 2 carry a message id; for QoS 0 the argument is ignored.
  if (flags & 0x06) mqttAppendU16(body, messageId);
  body.append(payload);
  return mqttPacket(static_cast<std::uint8_t>(0x30 | (flags & 0x0F)), body);
}

std::string_view publishPayload(const Packet& packet, const Publish& publish) {
  // Topic "a/b" at QoS 1 takes 2 + 3 + 2 bytes, so the payload starts at 7.
  const std::size_t head = 2 + publish.topic.size() + (publish.qos > 0 ? 2 : 0);
  const std::string_view body = packet.body();
  return head <= body.size() ? body.substr(head) : std::string_view();
}

std::string unsubscribe(std::uint16_t messageId, const std::vector<std::string>& topics) {
  std::string body;
  mqttAppendU16(body, messageId);
  for (const auto& topic : topics) mqttAppendText(body, topic);
  return mqttPacket(0xA2, body);
}

std::optional<std::uint16_t> ackMessageId(const Packet& packet) { return MqttFieldReader(packet.body()).u16(); }

}  // namespace standin::mqtt
