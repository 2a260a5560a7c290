#include "TraceFunction.h"

#include "TraceRegistry.h"

TraceFunction::TraceFunction(Handler functionHandler, const char* usageText)
    : handler(functionHandler), usage(usageText)
{
    TraceRegistry::instance().addFunction(this);
}
