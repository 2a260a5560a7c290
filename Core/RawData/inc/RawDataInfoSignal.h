#pragma once

#include <memory>

#include "RawDataItem.h"
#include "SigBase.h"

// Carries a source's description to the raw-data manager; it owns the description until the manager
// takes it. Only the thread that holds it touches it: its maker until it is sent, then its receiver.
class RawDataInfoSignal : public SigBase
{
    TYPED_OBJECT(RawDataInfoSignal)

public:
    RawDataInfoSignal();
    ~RawDataInfoSignal() override;

    // Keeps the description; one kept before is deleted.
    void SetInfo(std::unique_ptr<RawDataItem> description) { info = std::move(description); }
    // Hands the description over (none when there is none); the signal keeps none.
    std::unique_ptr<RawDataItem> TakeInfo() { return std::move(info); }

private:
    std::unique_ptr<RawDataItem> info;
};
