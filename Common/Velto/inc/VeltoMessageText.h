#pragma once

#include <string>

#include "VeltoMessage.h"

// The text form of one bus message as the bus trace shows it: channel name, node and destination
// columns, the kind of message, its length column, the payload in hex and as characters, always joined
// in this order with their separators, also around a column that a message leaves empty. Network
// management messages show their fields instead of the payload.
//
// Pure; any thread may call it.
std::string VeltoMessageText(const VeltoMessage& message);
