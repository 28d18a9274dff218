#pragma once
// The service's CONNECT, as the MQTT client sends it.
//
// libmosquitto writes an MQTT 3.1 CONNECT ("MQIsdp", level 3); the service's broker
// wants the same packet under the name "IMQ" with three zero bytes after its fields,
// the remaining length unchanged. The client reads libmosquitto's packet, rewrites it
// with these functions and sends it on a connection of its own (MosquittoClient).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hl::im::imq_connect {

// Bytes needed before the first packet is complete: 0 when `bytes` holds it whole,
// -1 when the bytes can never start an acceptable packet, otherwise how many more are
// needed at least.
long missingForFirstPacket(std::string_view bytes);
// The "IMQ" form of one whole MQTT 3.1 CONNECT packet; nullopt when the packet is not
// one (other type, other protocol name or level, lengths that disagree).
std::optional<std::string> rewriteConnect(std::string_view packet);
// A blocking TCP connection to host:port with TCP_NODELAY, given up after 10 s; -1
// when it cannot be opened.
int openTarget(const std::string& host, std::uint16_t port);

}  // namespace hl::im::imq_connect
