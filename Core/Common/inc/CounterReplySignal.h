#pragma once

#include <cstdint>

#include "SigBase.h"

// What a counter registered with a cookie reports to the process that registered it after each change;
// the cookie tells the owner which counter it is.
class CounterReplySignal : public SigBase
{
    TYPED_OBJECT(CounterReplySignal)

public:
    CounterReplySignal(int32_t limit = 0, int32_t total = 0, int32_t value = 0, int32_t cookie = 0);
    ~CounterReplySignal() override;

    int32_t getLimit() const { return limit; }
    int32_t getTotal() const { return total; }
    int32_t getValue() const { return value; }
    int32_t getCookie() const { return cookie; }

private:
    int32_t limit;
    int32_t total;
    int32_t value;
    int32_t cookie;
};
