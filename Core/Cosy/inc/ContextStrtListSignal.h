#pragma once

#include "SigBase.h"

// A sequencer signal, registered by its name with the other sequencer signals. It
// carries nothing; nothing in the module sends it, and a list needs no handling for it.
class ContextStrtListSignal : public SigBase
{
    TYPED_OBJECT(ContextStrtListSignal)

public:
    ContextStrtListSignal();
    ~ContextStrtListSignal() override;
};
