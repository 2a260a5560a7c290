#include "ErrorElmt.h"

#include "CosyList.h"
#include "EventController.h"
#include "Trace.h"

#include <cstdio>

namespace
{
TraceScope errorScope("CosyElemError");
}  // namespace

ErrorElmt::ErrorElmt(const std::string& name)
{
    listName = name;
    text = "COSY:~ERR " + name;
}

int32_t ErrorElmt::execute(CosyList& list)
{
    TRACE_STREAM(errorScope, 1, "ELMT:" << listName << ":" << text);
    list.halt(CosyList::READY, nullptr);
    const ListElement* failed = list.failedElement();
    const int32_t failedError = failed != nullptr ? failed->getError() : 0;
    char head[24];
    std::snprintf(head, sizeof head, "%i / ", static_cast<int>(failedError));
    TRACE_STREAM(errorScope, 1, "....:" << head << (failed != nullptr ? failed->getText() : std::string()));
    if (failedError != 901 && failedError != 904)
        EventController::sendError(EVENT_ABORT, 0);
    return next;
}

void ErrorElmt::dump(std::string& out) const
{
    dumpLine(out);
}
