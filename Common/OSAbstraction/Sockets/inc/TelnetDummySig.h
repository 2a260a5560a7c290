#pragma once

#include "SigBase.h"

// From the telnet server to a new input process: start reading from the client.
class TelnetDummySig : public SigBase
{
    TYPED_OBJECT(TelnetDummySig)

public:
    TelnetDummySig();
};
