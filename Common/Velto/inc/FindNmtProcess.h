#pragma once

#include <cstdint>

// The pid of the network-management process "VeltoNmtProcess" that a bus client registers with and
// sends to: the one of the caller's own block when it has one (the hunt prefers it), else the first
// core's; -1 when no block has one.
int32_t FindNmtProcess();
