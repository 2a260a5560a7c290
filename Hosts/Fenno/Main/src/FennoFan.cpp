#include "FennoFan.h"

FennoFan::FennoFan() : AppProcess("FennoFan", PRIORITY, STACK_SIZE, 1) {}

FennoFan::~FennoFan() = default;

void FennoFan::sigHandler(SigBase* signal)
{
    handleSystemSignal(signal);
}
