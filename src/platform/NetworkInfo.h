// What the machine's network interfaces say about it.
#pragma once

#include <string>

namespace velmora {

// The dotted form of an IPv4 address of an interface that is up and not loopback; empty when there is none.
std::string LocalIPv4Address();

} // namespace velmora
