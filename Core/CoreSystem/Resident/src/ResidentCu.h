#pragma once

#include <cstdint>

#include "CuBase.h"

class ResidentProc;

// One "EV" connection of the resident firmware: told the firmware state when it opens; what the
// controller sends on it is not read.
//
// Threads: runs on the thread of its ResidentProc.
class ResidentCu : public CuBase
{
public:
    ResidentCu(int32_t controllerId, uint32_t socketId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
               const ResidentProc& process);

    void handle(TavokSig* signal) override;
    void onOpen() override;
    void onClose() override;

    // Sends the text on the connection.
    void sendText(const char* text) const;

private:
    const ResidentProc& process;
};
