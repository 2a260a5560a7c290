#include "FennoPower.h"

FennoPower::FennoPower() : AppProcess("FennoPower", PRIORITY, STACK_SIZE, 1) {}

FennoPower::~FennoPower() = default;

void FennoPower::sigHandler(SigBase* signal)
{
    handleSystemSignal(signal);
}
