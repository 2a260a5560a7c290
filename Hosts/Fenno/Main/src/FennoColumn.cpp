#include "FennoColumn.h"

FennoColumn::FennoColumn() : AppProcess("FennoColumn", PRIORITY, STACK_SIZE, 1) {}

FennoColumn::~FennoColumn() = default;

void FennoColumn::sigHandler(SigBase* signal)
{
    handleSystemSignal(signal);
}
