#include "TorvilanEvents.h"

void defineTorvilanEvents(int32_t)
{
}
