/*
 * Decides whether an address is public by ruling out listed special ranges; whatever matches none
 * of them counts as public. Both entry points reduce their input to raw address bytes, and IPv6
 * forms that carry an IPv4 address are handed to the IPv4 check. Null, other address families and
 * unparsable text give false.
 */
#include "kit/net/PublicAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>

namespace kit::net {

namespace {

// Takes the address in host byte order, hence the ntohl in the callers.
bool publicIPv4(std::uint32_t a) {
  auto in = [a](std::uint32_t net, int bits) { return bits == 0 || (a >> (32 - bits)) == (net >> (32 - bits)); };
  return !(in(0x00000000, 8) ||     // this network
           in(0x0A000000, 8) ||     // private
           in(0x64400000, 10) ||    // shared (carrier NAT)
           in(0x7F000000, 8) ||     // loopback
           in(0xA9FE0000, 16) ||    // link-local
           in(0xAC100000, 12) ||    // private
           in(0xC0000000, 24) ||    // protocol assignments
           in(0xC0A80000, 16) ||    // private
           in(0xC6120000, 15) ||    // benchmarking
           in(0xE0000000, 4) ||     // multicast
           in(0xF0000000, 4));      // reserved, broadcast
}

bool publicIPv6(const unsigned char* b) {
  static const unsigned char kZero[16] = {};
  if (std::memcmp(b, kZero, 15) == 0 && (b[15] == 0 || b[15] == 1)) return false;  // unspecified, loopback
  // An IPv4 address written as IPv6 (mapped ::ffff:a.b.c.d, translated 64:ff9b::a.b.c.d)
  // is judged as the IPv4 address it reaches.
  static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  static const unsigned char kTranslated[12] = {0, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0};
  if (std::memcmp(b, kMapped, 12) == 0 || std::memcmp(b, kTranslated, 12) == 0 || std::memcmp(b, kZero, 12) == 0) {
    return publicIPv4((std::uint32_t(b[12]) << 24) | (std::uint32_t(b[13]) << 16) | (std::uint32_t(b[14]) << 8) |
                      b[15]);
  }
  // The mask drops the lowest bit, so both 0xFC and 0xFD match.
  if ((b[0] & 0xFE) == 0xFC) return false;                  // unique local
  if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return false;  // link-local
  if (b[0] == 0xFE && (b[1] & 0xC0) == 0xC0) return false;  // site-local (old)
  if (b[0] == 0xFF) return false;                           // multicast
  return true;
}

}  // namespace

bool isPublicAddress(const sockaddr* address) {
  if (!address) return false;
  if (address->sa_family == AF_INET) {
    sockaddr_in v4;
    std::memcpy(&v4, address, sizeof v4);
    return publicIPv4(ntohl(v4.sin_addr.s_addr));
  }
  if (address->sa_family == AF_INET6) {
    sockaddr_in6 v6;
    std::memcpy(&v6, address, sizeof v6);
    return publicIPv6(v6.sin6_addr.s6_addr);
  }
  return false;
}

bool isPublicAddress(const std::string& numeric) {
  in_addr v4{};
  // inet_pton accepts numeric text only, so a host name ends in false without being looked up.
  if (inet_pton(AF_INET, numeric.c_str(), &v4) == 1) return publicIPv4(ntohl(v4.s_addr));
  in6_addr v6{};
  if (inet_pton(AF_INET6, numeric.c_str(), &v6) == 1) return publicIPv6(v6.s6_addr);
  return false;
}

}  // namespace kit::net
