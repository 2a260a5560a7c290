#pragma once

#include <cstdint>

#include "SigBase.h"

// What the serial driver reported to the RS232 transport's peripheral callbacks: the driver calls them
// in its own context, and they only pack the driver's values into one of these signals and send it to
// the transport's process, where all the work happens.
//
// Threads: made on the driver's thread, then owned by the transport's process.
class RS232CallbackSignal : public SigBase
{
    TYPED_OBJECT(RS232CallbackSignal)

public:
    enum Kind : int32_t
    {
        KIND_INDICATION = 0,
        KIND_CONFIRMATION = 1,
        KIND_ERROR = 2,
    };

    RS232CallbackSignal();
    RS232CallbackSignal(int32_t kind, uintptr_t buffer, uint32_t count, uint32_t status, uint32_t errorCode);
    ~RS232CallbackSignal() override;

    int32_t getKind() const { return kind; }
    uintptr_t getBuffer() const { return buffer; }
    uint32_t getCount() const { return count; }
    // 0 = success.
    uint32_t getStatus() const { return status; }
    uint32_t getErrorCode() const { return errorCode; }

private:
    int32_t kind = KIND_INDICATION;
    uintptr_t buffer = 0;
    uint32_t count = 0;
    uint32_t status = 0;
    uint32_t errorCode = 0;
};

// A read of the driver has completed.
class RS232IndicationSignal : public RS232CallbackSignal
{
    TYPED_OBJECT(RS232IndicationSignal)

public:
    RS232IndicationSignal();
    RS232IndicationSignal(uintptr_t buffer, uint32_t count, uint32_t status);
    ~RS232IndicationSignal() override;
};

// A write of the driver has completed.
class RS232ConfirmationSignal : public RS232CallbackSignal
{
    TYPED_OBJECT(RS232ConfirmationSignal)

public:
    RS232ConfirmationSignal();
    RS232ConfirmationSignal(uintptr_t buffer, uint32_t count, uint32_t status);
    ~RS232ConfirmationSignal() override;
};

// An event of the line (codes of RS232ToTavok::LineEvent).
class RS232ErrorSignal : public RS232CallbackSignal
{
    TYPED_OBJECT(RS232ErrorSignal)

public:
    RS232ErrorSignal();
    explicit RS232ErrorSignal(uint32_t errorCode);
    ~RS232ErrorSignal() override;
};
