#pragma once

#include "SigBase.h"

// Tells the simulated storage process to stop: from then on it deletes every request unanswered. Only
// the thread that holds it touches it.
class SigSimStorageProcessStop : public SigBase
{
    TYPED_OBJECT(SigSimStorageProcessStop)

public:
    SigSimStorageProcessStop();
    ~SigSimStorageProcessStop() override;
};
