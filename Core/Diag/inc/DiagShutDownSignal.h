#pragma once

#include <atomic>
#include <memory>

#include "SigBase.h"

// The end of the program as it reaches a diagnosis process and then its flash process: each takes it after
// every signal sent to it before, so that the entries sent before the end have been applied (the
// non-volatile ones written into the memory's images, the FLASH lines into their files) once it is gone.
// Each signal counts its shut-down's outstanding signals down by one when it goes and wakes the waits of
// StateWait.
class DiagShutDownSignal : public SigBase
{
    TYPED_OBJECT(DiagShutDownSignal)

public:
    explicit DiagShutDownSignal(std::shared_ptr<std::atomic<int>> outstanding);
    ~DiagShutDownSignal() override;

private:
    std::shared_ptr<std::atomic<int>> outstanding;
};
