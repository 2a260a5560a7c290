#pragma once

#include <atomic>
#include <cstdint>

// The handle with which other code moves the target of a running stepper move. The control that embeds
// it resets it at every prepare; a request while the motor does not run, in the wrong direction or
// behind the current position is recorded but not applied. updateTarget runs in the process of the
// module that holds the handle, beside the move's evaluation in the acquisition tick.
class OLStepperTargetUpdate
{
public:
    virtual ~OLStepperTargetUpdate() = default;

    virtual void updateTarget(int32_t target) = 0;

    bool isFired() const { return fired.load(); }
    bool isApplied() const { return applied.load(); }
    int32_t getTarget() const { return target.load(); }

protected:
    void reset()
    {
        fired.store(false);
        applied.store(false);
        target.store(0);
    }
    void record(int32_t requested, bool wasApplied)
    {
        target.store(requested);
        applied.store(wasApplied);
        fired.store(true);
    }

private:
    std::atomic<bool> fired{false};
    std::atomic<bool> applied{false};
    std::atomic<int32_t> target{0};
};
