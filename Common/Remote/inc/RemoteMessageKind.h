#pragma once

#include <cstdint>

// The kinds of remote message that carry signals between the brokers of two modules: the first 16-bit
// word of such a message. A wrapper signal names its kind in its rmid word; a plain remote signal always
// travels whole as REMOTE_SIGNAL.
enum RemoteMessageKind : uint16_t
{
    WRAPPER_COMMAND = 1,   // a service's command signal, its payload only
    WRAPPER_EVENT = 2,     // a service's event signal, its payload only
    WRAPPER_PARTNER = 10,  // a partner message of a service, its payload only
    BROADCAST = 13,        // a broadcast message, its payload behind the broadcast id
    REMOTE_SIGNAL = 255,   // a plain remote signal: class number and its whole serialised form
};
