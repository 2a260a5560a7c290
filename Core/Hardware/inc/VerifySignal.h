#pragma once

#include <cstdint>

#include "SigBase.h"

// The request of a wait process to its verify target to check the wait's condition; the target ends the
// wait with WaitFProcess::cancel when it holds. Carries the cookie the wait was built with.
class VerifySignal : public SigBase
{
    TYPED_OBJECT(VerifySignal)

public:
    explicit VerifySignal(int32_t cookie = 0);
    ~VerifySignal() override;

    int32_t getCookie() const { return cookie; }

private:
    int32_t cookie;
};
