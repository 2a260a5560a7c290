#pragma once

#include "SigBase.h"

// From the telnet server to a new input process: start reading from the client. Only the thread that
// holds it touches it: its maker until it is sent, then its receiver.
class TelnetDummySig : public SigBase
{
    TYPED_OBJECT(TelnetDummySig)

public:
    TelnetDummySig();
};
