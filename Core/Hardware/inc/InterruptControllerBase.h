#pragma once

#include "InterruptController.h"

#include <cstdint>

// The implementation of the program's interrupt controller (see InterruptController).
class InterruptControllerBase
{
public:
    using Handler = InterruptController::Handler;

    virtual ~InterruptControllerBase() = default;
    virtual void init() = 0;
    virtual int installHandler(int32_t unit, Handler handler, uint32_t source) = 0;
    virtual int removeHandler(int32_t unit, uint32_t source) = 0;
    virtual int requestInterrupt(uint32_t source, int32_t argument) = 0;
    // Whether init has run.
    virtual bool isInitialised() const = 0;
};
