/*
 * Runs the list elements that leave a mark: a trace entry, a remark or an indicator light. None of
 * them makes the list wait, as each execute does its work and returns next in one call. The light
 * element looks its number up in a table of on and off functions.
 */
#include "MarkElmt.h"

#include "CosyList.h"
#include "HostPostIndicator.h"
#include "TotabSignal.h"
#include "Trace.h"

namespace
{
TraceScope trcScope("CosyElemTrc");
TraceScope remScope("CosyElemRem");
TraceScope ledScope("CosyElemLed");

struct Indicator
{
    int32_t led;
    void (*on)();
    void (*off)();
};

// List numbers and light functions part ways after 4: number 9 switches HostLed5 and 10 switches
// HostLed6, while 5 to 8 have no row and count as unknown.
constexpr Indicator INDICATORS[] = {
    {1, &HostLed1On, &HostLed1Off}, {2, &HostLed2On, &HostLed2Off}, {3, &HostLed3On, &HostLed3Off},
    {4, &HostLed4On, &HostLed4Off}, {9, &HostLed5On, &HostLed5Off}, {10, &HostLed6On, &HostLed6Off},
};

const char* modeName(int32_t mode)
{
    switch (mode)
    {
    case LedElmt::OFF: return "OFF";
    case LedElmt::ON: return "ON";
    default: return "TOGGLE";
    }
}
}  // namespace

void MarkElmt::dump(std::string& out) const
{
    dumpLine(out);
}

bool TrcElmt::setup(TotabSignal& line)
{
    const bool named = ListElement::setup(line);
    if (line.hasArg(1))
        message = line.getStr(1, 0);
    return named;
}

int32_t TrcElmt::execute(CosyList& list)
{
    const std::string entry = "COSY:TRC " + listName + ",'" + message + "'";
    list.logSequence(entry);
    TRACE_STREAM(trcScope, 1, entry);
    return next;
}

int32_t RemElmt::execute(CosyList&)
{
    TRACE_STREAM(remScope, 1, "ELMT:" << listName << ":" << text);
    return next;
}

bool LedElmt::setup(TotabSignal& line)
{
    const bool named = ListElement::setup(line);
    led = line.hasArg(1) ? line.getInt(1, 0) : 0;
    const int32_t mode = line.hasArg(2) ? line.getInt(2, 0) : OFF;
    ledMode = mode == OFF || mode == ON ? mode : TOGGLE;
    // TOGGLE starts unlit, so its first execute turns the light on and its second turns it off.
    lit = ledMode == ON;
    return named;
}

int32_t LedElmt::execute(CosyList&)
{
    TRACE_STREAM(ledScope, 1, "ELMT:" << listName << ":" << text);
    TRACE_STREAM(ledScope, 1, "....: turn " << (lit ? "ON" : "OFF") << " LED[" << led << "] - state: "
                                            << modeName(ledMode));
    // The flip works on this element's own memory; another element for the same LED keeps its own.
    if (ledMode == TOGGLE)
        lit = !lit;
    const Indicator* indicator = nullptr;
    for (const Indicator& each : INDICATORS)
        if (each.led == led)
            indicator = &each;
    if (indicator == nullptr)
        TRACE_STREAM(ledScope, 1, "....: unknown LED!");
    else
        (lit ? indicator->on : indicator->off)();
    return next;
}
