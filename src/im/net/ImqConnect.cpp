/*
 * Prepares the first packet of an MQTT 3.1 client for the broker and opens the TCP connection it
 * travels on. A caller collects bytes until missingForFirstPacket() returns 0, cuts off exactly
 * one packet and hands it to rewriteConnect(). The functions share no state, and the descriptor
 * from openTarget() is the caller's to close.
 */
#include "im/net/ImqConnect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace hl::im::imq_connect {
namespace {

// A CONNECT of our own client is a few hundred bytes; anything this large is not one.
constexpr std::size_t kImqConnectMaxPacket = 1 << 20;
// The length is given because the text starts with a zero byte, where a plain C string would end.
constexpr std::string_view kImqConnectMqisdpHeader{"\x00\x06MQIsdp\x03", 9};
constexpr std::string_view kImqConnectName{"\x00\x03IMQ", 5};
// How long the real connection may take to open.
constexpr int kImqConnectMillis = 10000;

// Header, length bytes and remaining length of a packet whose length is complete.
std::size_t imqConnectPacketSize(std::string_view bytes) {
  // Needs a finished length field, as the loop checks no bounds. For 10 AC 02, r is 44 + (2 << 7)
  // = 300 and the result 2 + 1 + 300 = 303.
  std::size_t r = 0, shift = 0, i = 1;
  for (;; ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    r |= static_cast<std::size_t>(byte & 0x7F) << shift;
    shift += 7;
    if (!(byte & 0x80)) break;
  }
  return i + 1 + r;
}

}  // namespace

int openTarget(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (host.empty() || ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return -1;
  int result = -1;
  for (addrinfo* entry = found; entry && result < 0; entry = entry->ai_next) {
    // Non-blocking, so that poll() can limit the wait for this address.
    int fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, entry->ai_protocol);
    if (fd < 0) continue;
    int rc = ::connect(fd, entry->ai_addr, entry->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int ready;
      do {
        ready = ::poll(&p, 1, kImqConnectMillis);
      } while (ready < 0 && errno == EINTR);
      if (ready > 0) {
        // Writable only means the attempt has ended; SO_ERROR tells whether it succeeded.
        int error = 0;
        socklen_t len = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
        rc = error == 0 ? 0 : -1;
      }
    }
    if (rc == 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      result = fd;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  return result;
}

long missingForFirstPacket(std::string_view bytes) {
  if (bytes.empty()) return 1;
  if (static_cast<unsigned char>(bytes[0]) != 0x10) return -1;
  std::size_t r = 0, shift = 0;
  for (std::size_t i = 1;; ++i) {
    if (i > 4) return -1;  // a fifth length byte
    if (i >= bytes.size()) return 1;
    auto byte = static_cast<unsigned char>(bytes[i]);
    r |= static_cast<std::size_t>(byte & 0x7F) << shift;
    shift += 7;
    if (!(byte & 0x80)) {
      if (r > kImqConnectMaxPacket) return -1;
      // With 10 0C alone, total is 1 + 1 + 12 = 14, so 12 bytes are missing.
      std::size_t total = i + 1 + r;
      return total > bytes.size() ? static_cast<long>(total - bytes.size()) : 0;
    }
  }
}

std::optional<std::string> rewriteConnect(std::string_view packet) {
  if (missingForFirstPacket(packet) != 0) return std::nullopt;
  const std::size_t total = imqConnectPacketSize(packet);
  // Bytes after the packet are refused here, though missingForFirstPacket() accepts them.
  if (packet.size() != total) return std::nullopt;
  std::size_t headerSize = 2;
  while (static_cast<unsigned char>(packet[headerSize - 1]) & 0x80) ++headerSize;
  std::string_view body = packet.substr(headerSize);
  // Name, level, flags and keep-alive at least.
  if (body.size() < 12 || body.substr(0, kImqConnectMqisdpHeader.size()) != kImqConnectMqisdpHeader) return std::nullopt;
  std::string out;
  out.reserve(packet.size());
  out.append(packet.substr(0, headerSize));
  out.append(kImqConnectName);
  // Five name bytes replace eight and three zeros follow, so the copied length bytes still hold.
  out.append(body.substr(8));  // level onwards
  out.append(3, '\0');
  return out;
}

}  // namespace hl::im::imq_connect
