#pragma once

#include <cstdint>
#include <string_view>

class RemoteWrapperSig;

// A factory of the wrapper signal that a message of one kind on a connection to one service carries:
// a new signal with its defaults, or none when it cannot be made.
using WrapperSigFactory = RemoteWrapperSig* (*)();

// The factory for messages of the kind rmid on connections to the service serviceName (its name
// compared exactly); none when the service has no signal class for that kind. Partner messages (kind
// WRAPPER_PARTNER) have the same class on every service. A signal that a factory makes for a kind
// other than its class's keeps the rmid of its class. Any thread may call it.
WrapperSigFactory getWrapperSigFactory(std::string_view serviceName, uint16_t rmid);
