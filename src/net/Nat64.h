// The offline test and the NAT64 form of IPv4 literals, for machines reached only over IPv6.
#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Offline: no local IPv4 address, or only a link-local one (169.254.x.x).
bool IsOfflineAddress(std::string_view localIPv4);
// "64:ff9b::aabb:ccdd" for the dotted literal a.b.c.d; any other host is returned unchanged.
std::string Nat64Host(const std::string& host);

} // namespace velmora
