#include "EndElmt.h"

#include "CosyEndSignal.h"
#include "CosyList.h"
#include "Trace.h"

#include <cstdio>
#include <sstream>

namespace
{
TraceScope endScope("CosyElemEnd");

std::string hex8(const void* pointer)
{
    char text[24];
    std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pointer)));
    return text;
}
}  // namespace

EndElmt::EndElmt(const std::string& name)
{
    listName = name;
    text = "COSY:~END " + name;
    next = 1;
    const int32_t none = 0;
    setSyncs(&none, 1);
}

EndElmt::~EndElmt()
{
    if (finishSignal != nullptr)
        finishSignal->free();
}

void EndElmt::setEndSync(int32_t sync)
{
    TRACE_STREAM(endScope, 1, "ELMT: " << text << ", SETING end sync=" << getEndSync()
                                       << ", finish signal = " << hex8(finishSignal));
    setSyncs(&sync, 1);
}

void EndElmt::setFinishSignal(CosyEndSignal* signal)
{
    TRACE_STREAM(endScope, 1, "ELMT: " << text << ", SETING finish signal = " << hex8(signal)
                                       << ", end sync=" << getEndSync());
    if (finishSignal != nullptr)
        finishSignal->free();
    finishSignal = signal;
}

int32_t EndElmt::execute(CosyList& list)
{
    TRACE_STREAM(endScope, 1, "ELMT:" << listName << ":" << text);
    if (list.hasRunningChildren())
        return self;
    if (getEndSync() != 0)
    {
        TRACE_STREAM(endScope, 1, "----: send sync=" << getEndSync() << " with anaId=" << list.getAnalysisStamp());
        list.sendEndSync(getEndSync());
        setEndSync(0);
    }
    if (finishSignal != nullptr)
    {
        TRACE_STREAM(endScope, 1, "----: return end signal " << hex8(finishSignal) << " to " << std::hex
                                                            << finishSignal->getSender());
        returnFinishSignal(0);
    }
    list.halt(CosyList::READY, nullptr);
    return next;
}

void EndElmt::reset()
{
    TRACE_STREAM(endScope, 1, "ELMT: <<" << text << ">> " << (error != 0 ? "ABORT" : "END") << " LIST "
                                         << ", [error=" << error << ", end sync=" << getEndSync()
                                         << ", finalise sig=" << hex8(finishSignal) << "]");
    ListElement::reset();
    // A list that stops before its end tells its starter so: the finish signal never reports the
    // completion of a list that did not complete.
    if (finishSignal != nullptr)
        returnFinishSignal(unfinishedResult);
    unfinishedResult = 1;
}

void EndElmt::returnFinishSignal(int32_t result)
{
    CosyEndSignal* signal = finishSignal;
    finishSignal = nullptr;
    signal->setResult(result);
    signal->ReturnToSender();
}

void EndElmt::dump(std::string& out) const
{
    std::ostringstream line;
    line << text << " : self=" << self << ", next=" << next << ", endSync=" << getEndSync() << ", endSignal=0x"
         << std::hex << reinterpret_cast<uintptr_t>(finishSignal) << "\n";
    appendIndent(out);
    out += line.str();
}
