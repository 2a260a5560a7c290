#pragma once

#include <cstdint>

#include "SigBase.h"

// The purge pump's request to the solvent selection valve. The request form asks for a temporary switch
// of the two selectors before a purge (each request 0: leave, 1: channel 0, 2: channel 1) and comes back
// once the switch is made, with the failed flag set when it could not be; the resend form (no arguments)
// drives both selectors back to their set points after the purge and is not returned.
class TorvilanSSVSignal : public SigBase
{
    TYPED_OBJECT(TorvilanSSVSignal)

public:
    static constexpr int32_t KEEP = 0;

    TorvilanSSVSignal();
    TorvilanSSVSignal(int32_t requestA, int32_t requestB);
    ~TorvilanSSVSignal() override;

    bool isResend() const { return resend != 0; }
    int32_t getRequestA() const { return requestA; }
    int32_t getRequestB() const { return requestB; }
    bool isFailed() const { return failed != 0; }
    void setFailed() { failed = 1; }

private:
    uint8_t resend = 1;
    int32_t requestA = KEEP;
    int32_t requestB = KEEP;
    uint8_t failed = 0;
};
