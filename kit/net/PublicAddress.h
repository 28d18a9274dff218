#pragma once
// Whether an internet address is a public one: not this machine (loopback, the
// unspecified address), not a private network's (10/8, 172.16/12, 192.168/16,
// shared 100.64/10, unique-local fc00::/7), not link-local (169.254/16, fe80::/10),
// not multicast or reserved. What a transfer that names an outside address may
// connect to. Safe on any thread.
#include <string>

struct sockaddr;

namespace kit::net {

bool isPublicAddress(const sockaddr* address);
// The same for a numeric address ("192.168.1.1", "::1"); false for anything else.
bool isPublicAddress(const std::string& numeric);

}  // namespace kit::net
