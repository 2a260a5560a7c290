#include "RobotInitState.h"

#include <atomic>

namespace
{
std::atomic<int32_t> initState{RobotInitState::INIT_NEEDED};
}  // namespace

int32_t RobotInitState::getInitState()
{
    return initState;
}

void setInitState(int32_t value)
{
    initState = value == RobotInitState::INITIALIZING || value == RobotInitState::INITIALIZED
                    ? value
                    : RobotInitState::INIT_NEEDED;
}

const char* initStateName(int32_t state)
{
    switch (state)
    {
    case RobotInitState::INITIALIZING:
        return "INITIALIZING";
    case RobotInitState::INITIALIZED:
        return "INITIALIZED";
    default:
        return "INIT_NEEDED";
    }
}
