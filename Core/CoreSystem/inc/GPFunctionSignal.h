#pragma once

#include "GPInfoSignal.h"

// A general-purpose request to run the function with the given number (a clock change, a time to
// distribute, ...), with the value, process and text of a GPInfoSignal as its arguments. Only the thread
// that holds it touches it: its maker until it is sent, then its receiver.
class GPFunctionSignal : public GPInfoSignal
{
    TYPED_OBJECT(GPFunctionSignal)

public:
    GPFunctionSignal(int32_t function, int32_t value, int32_t process, const std::string& text);
    ~GPFunctionSignal() override;

    int32_t getFunction() const { return mFunction; }
    void setFunction(int32_t function) { mFunction = function; }

private:
    int32_t mFunction;
};
