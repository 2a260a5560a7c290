#pragma once

#include "PelkoFCAutomationAction.h"

#include <cstdint>
#include <string>

// A drawer locked (Lock 1) or unlocked (Lock 0) for the tray T; another Lock value needs no bed job. Used like every
// action by the thread that holds it.
class PFCAA_LockTray : public PelkoFCAutomationAction
{
    TYPED_OBJECT(PFCAA_LockTray)

public:
    PFCAA_LockTray();
    PFCAA_LockTray(int32_t internalId, int32_t clientHandle, int32_t lock, int32_t tray, int32_t rack, int32_t unit,
                   FractionCollectionHWIFSig* request);
    ~PFCAA_LockTray() override;

    std::string printParams(const std::string& indent) override;

    int32_t Lock = 0;
    int32_t T = 0;
    int32_t R = 0;
    int32_t U = 0;
};
