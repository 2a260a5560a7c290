#pragma once

#include <cstdint>
#include <deque>

#include "CuBase.h"
#include "SignalHandle.h"

class DiCuSignal;
class TavokSig;

// The DI unit of one controller's connection: it puts the buffers of a listing out as pages of its
// output size, one page per output buffer. Its output buffers circulate between the unit and "Tavok";
// a page is made when one is free, so that no more pages are in flight than the unit has buffers, and
// the listing waits (as the one pending signal) while none is. A buffer's last page sends the listing
// back to the diagnosis process for the next buffer. Runs on its process's thread only.
class DiCu : public CuBase
{
public:
    static constexpr uint8_t OUT_BUFFER_COUNT = 5;

    DiCu(uint32_t socketId, int32_t controllerId, int32_t tavokPid, uint16_t outSize, uint16_t inSize);
    ~DiCu() override;

    // An output buffer comes back from "Tavok".
    void handle(TavokSig* signal) override;
    // Makes the output buffers and tells the diagnosis process that the controller's unit is open.
    void onOpen() override;
    // Drops the output buffers and the pending listing and tells the diagnosis process.
    void onClose() override;

    // The next page of the listing when an output buffer is free; otherwise it waits.
    void send(DiCuSignal* signal);

    size_t freeBuffers() const { return freeOutput.size(); }
    bool hasPending() const { return static_cast<bool>(pending); }

private:
    std::deque<SignalHandle<TavokSig>> freeOutput;
    SignalHandle<DiCuSignal> pending;
    int32_t diagPid;
};
