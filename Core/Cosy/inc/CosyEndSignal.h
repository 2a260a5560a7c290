#pragma once

#include <cstdint>

#include "SigBase.h"

// The end notification of a list started by another module: the sequencer sets the result (0 when the
// list ran to its end, else the reply code of the refusal or failure) and returns the signal to the
// process that made it. Owned by one thread at a time.
class CosyEndSignal : public SigBase
{
    TYPED_OBJECT(CosyEndSignal)

public:
    // The calling process is recorded as the sender, to which the signal returns.
    CosyEndSignal();
    ~CosyEndSignal() override;

    int32_t getResult() const { return result; }
    void setResult(int32_t value) { result = value; }

private:
    int32_t result = 0;
};
