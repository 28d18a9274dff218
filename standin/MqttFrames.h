#pragma once
// MQTT 3.1 packets as the stand-in's IM front reads and writes them: a reader that
// cuts a byte stream into whole packets, the service's "IMQ" CONNECT and its plain
// "MQIsdp" form, and the few packets the front makes itself. Every reader checks
// its bytes and answers nothing (or a failed reader) for what does not parse.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin::mqtt {

enum PacketType : std::uint8_t {
  kConnect = 1,
  kConnack = 2,
  kPublish = 3,
  kPuback = 4,
  kSubscribe = 8,
  kSuback = 9,
  kUnsubscribe = 10,
  kUnsuback = 11,
  kPingreq = 12,
  kPingresp = 13,
  kDisconnect = 14,
};

// A PUBLISH's flags (the low half of its first byte).
inline constexpr std::uint8_t kPublishRetain = 0x01;

struct Packet {
  std::string bytes;  // the whole packet, header included
  std::size_t bodyOffset = 0;
  std::uint8_t type() const { return static_cast<std::uint8_t>(static_cast<unsigned char>(bytes[0]) >> 4); }
  std::uint8_t flags() const { return static_cast<std::uint8_t>(bytes[0] & 0x0F); }
  std::string_view body() const { return std::string_view(bytes).substr(bodyOffset); }
};

// Cuts bytes into packets. A length in more than four bytes or above the limit
// fails the reader for good.
class FrameReader {
 public:
  explicit FrameReader(std::size_t maxPacket = 1 << 20) : m_maxPacket(maxPacket) {}
  void feed(std::string_view bytes) { m_buffer.append(bytes); }
  // The next whole packet; nullopt when more bytes are needed or the reader failed.
  std::optional<Packet> next();
  bool failed() const { return m_failed; }
  std::size_t buffered() const { return m_buffer.size() - m_start; }

 private:
  std::string m_buffer;
  std::size_t m_start = 0;
  std::size_t m_maxPacket;
  bool m_failed = false;
};

// The CONNECT's flags.
enum ConnectFlag : std::uint8_t {
  kConnectCleanSession = 0x02,
  kConnectWill = 0x04,
  kConnectPassword = 0x40,
  kConnectUsername = 0x80,
};

// The fields of a CONNECT.
struct Connect {
  std::uint8_t flags = 0;
  std::uint16_t keepAlive = 0;
  std::string clientId;
  std::optional<std::string> willTopic;
  std::optional<std::string> willMessage;
  std::optional<std::string> username;
  std::optional<std::string> password;
};

// The service's CONNECT: "IMQ", level 3, its fields, then exactly three zero bytes
// that the remaining length counts. nullopt for anything else.
std::optional<Connect> parseImqConnect(const Packet& packet);
// The same fields as a plain MQTT 3.1 CONNECT ("MQIsdp", level 3, no trailing bytes).
std::string mqisdpConnect(const Connect& connect);

struct Publish {
  std::string topic;
  int qos = 0;
  bool retain = false;
  std::uint16_t messageId = 0;  // with QoS 1 or 2
};
std::optional<Publish> parsePublish(const Packet& packet);

std::string connack(std::uint8_t code);
std::string puback(std::uint16_t messageId);
std::string disconnect();
std::string subscribe(std::uint16_t messageId, const std::vector<std::string>& topics, std::uint8_t qos);
std::string unsubscribe(std::uint16_t messageId, const std::vector<std::string>& topics);
// A PUBLISH with the fixed header's flags (DUP, QoS, RETAIN) as given.
std::string publish(std::uint8_t flags, std::string_view topic, std::uint16_t messageId, std::string_view payload);
// The payload of a publish `packet` that parsePublish() read as `publish`.
std::string_view publishPayload(const Packet& packet, const Publish& publish);
// The message id of a SUBACK, UNSUBACK or PUBACK; nullopt when too short.
std::optional<std::uint16_t> ackMessageId(const Packet& packet);

}  // namespace standin::mqtt
