#include "Assertion.h"

#include "DebuggerDetection.h"
#include "OSUtilHost.h"

#include <atomic>

namespace
{
// Any thread may report; the handlers are replaced at start-up or by a host program of the library.
std::atomic<AssertionHandler> assertionHandler{defaultAssertionHandler};
std::atomic<PanicHandler> panicHandler{defaultPanicHandler};
} // namespace

void assertFailed(const char* file, int line)
{
    // The handler is read again for every call: a handler that answers 0 may have been replaced.
    while (assertionHandler.load()(file, line) == 0)
    {
    }
}

void panic(const char* file, int line, const char* text)
{
    while (panicHandler.load()(file, line, text) == 0)
    {
    }
}

// A null handler restores the default, so that a report can always be dealt with.
void setAssertionHandler(AssertionHandler handler)
{
    assertionHandler.store(handler != nullptr ? handler : defaultAssertionHandler);
}

void setPanicHandler(PanicHandler handler)
{
    panicHandler.store(handler != nullptr ? handler : defaultPanicHandler);
}

bool isDefaultAssertionHandler()
{
    return assertionHandler.load() == defaultAssertionHandler;
}

bool isDefaultPanicHandler()
{
    return panicHandler.load() == defaultPanicHandler;
}

int defaultAssertionHandler(const char*, int)
{
    DebuggerDetection::BreakIfDebuggerPresent();
    return 1;
}

int defaultPanicHandler(const char*, int, const char*)
{
    DebuggerDetection::BreakIfDebuggerPresent();
    OSUtil::ExitProgram(static_cast<int>(PANIC_EXIT_STATUS));
}

void fatalError(int code, int)
{
    OSUtil::ExitProgram(code);
}
