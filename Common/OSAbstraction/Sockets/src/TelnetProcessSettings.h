#pragma once

#include <cstdint>

// Stack and priority of the telnet server's processes (the server and each connection's input and
// output process).
constexpr uint32_t TELNET_STACK_SIZE = 8192;
constexpr int TELNET_PRIORITY = 21;
