// Fuzzes what the stand-in's IM front reads from a connection: the packet reader
// cutting a byte stream (fed in two pieces), the service's CONNECT with its round
// trip to the plain 3.1 form, the PUBLISH header and acknowledgment ids; and the
// MQTT client's reading and rewriting of its first packet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "im/net/ImqConnect.h"
#include "standin/MqttFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = size ? data[0] % (size + 1) : 0;

  standin::mqtt::FrameReader reader(4096);
  reader.feed(bytes.substr(0, cut));
  for (int round = 0; round < 2; ++round) {
    while (auto packet = reader.next()) {
      if (auto connect = standin::mqtt::parseImqConnect(*packet)) {
        std::string plain = standin::mqtt::mqisdpConnect(*connect);
        // The client's rewrite of the plain form gives the same IMQ packet back.
        auto again = hl::im::imq_connect::rewriteConnect(plain);
        if (!again || *again != packet->bytes) __builtin_trap();
      }
      (void)standin::mqtt::parsePublish(*packet);
      (void)standin::mqtt::ackMessageId(*packet);
    }
    if (reader.failed()) break;
    reader.feed(bytes.substr(cut));
  }

  (void)hl::im::imq_connect::missingForFirstPacket(bytes);
  (void)hl::im::imq_connect::rewriteConnect(bytes);
  return 0;
}
