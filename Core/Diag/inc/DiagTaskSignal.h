#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A task the diagnosis process sends itself: task 0 dumps the named buffer to the trace ("*": every one).
class DiagTaskSignal : public SigBase
{
    TYPED_OBJECT(DiagTaskSignal)

public:
    static constexpr int32_t TASK_DUMP = 0;

    DiagTaskSignal(int32_t task = TASK_DUMP, const std::string& bufferName = {});
    ~DiagTaskSignal() override;

    int32_t getTask() const { return task; }
    const std::string& getBufferName() const { return bufferName; }

private:
    int32_t task;
    std::string bufferName;
};
