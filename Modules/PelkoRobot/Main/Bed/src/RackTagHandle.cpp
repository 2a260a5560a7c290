// The rack tags' trace scope, registered before main so that the shell lists it and its level can be set
// before the first rack tag is read.
#include "Trace.h"

namespace
{
TraceScope rackTagHandleScope("RackTagHandle");
}  // namespace
