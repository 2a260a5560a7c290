#pragma once

#include <cstdint>

#include "CuBase.h"

// One controller's connection to the "LD" unit: each buffer it sends goes to the updater, and the
// controller is confirmed once the updater has parsed it. Runs on the thread of its LoadCuProcess.
class LoadCu : public CuBase
{
public:
    LoadCu(int32_t controllerId, uint32_t socketId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
           int32_t updaterPid);

    void handle(TavokSig* signal) override;
    // Starts the image from a reset updater.
    void onOpen() override;
    void onClose() override;

private:
    int32_t updaterPid;
};
