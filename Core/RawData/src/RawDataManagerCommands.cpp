// The "RAWD" commands and lists that the raw-data manager answers itself.
#include "RawDataManagerProcess.h"

#include "EventSignal.h"
#include "ListJob.h"
#include "ListSignal.h"
#include "RawDataCommandTables.h"
#include "RawDataRunManager.h"
#include "RawDataScanMonCU.h"
#include "RawDataSigMonCU.h"
#include "TotabSignal.h"
#include "TraceSignalProbe.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <sstream>
#include <vector>

namespace
{
namespace T = RawDataTokens;

// The first three are reply codes that fail() puts into a refused command. The fourth is the
// number of the event that SwitchAux sends.
constexpr int32_t BAD_PARAMETER = 502;
constexpr int32_t NO_MONITOR = 105;
constexpr int32_t NOT_SWITCHABLE = 99999;
constexpr int32_t EVENT_AUX_CHANGED = 10303;

// A hidden source counts as a missing one here, so queries and additions to the aux set refuse
// both with the same code.
bool usable(const RawDataManagerProcess::SourceMap& map, uint16_t number)
{
    auto found = map.find(number);
    return found != map.end() && found->second->IsVisible();
}

// 1 / interval in Hz, 0 for an interval of 0.
double frequency(const RawDataSource& source)
{
    const double interval = source.GetInterval().ToDouble();
    return interval != 0.0 ? 1.0 / interval : 0.0;
}

std::string roundedFrequency(const RawDataSource& source)
{
    const double rounded = frequency(source) + 0.5;
    // The cap has to come before the cast, because converting a double above the range of int32_t
    // is undefined behaviour.
    const int32_t hertz = rounded >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(rounded);
    char text[24];
    std::snprintf(text, sizeof text, "%d Hz", hertz);
    return text;
}

template <class Printable>
std::string printed(const Printable& item)
{
    std::ostringstream out;
    item.Print(out);
    return out.str();
}

// The repeat count is asked for only when argument 0 is present. A command without it counts as 0
// values, which the storing and aux commands take to mean the whole map.
uint32_t valueCount(TotabSignal& signal)
{
    return signal.hasArg(0) ? static_cast<uint32_t>(signal.repeatCount(0)) : 0;
}

// Keeps the order and the duplicates of the repeated argument 0, each value narrowed to a 16-bit
// source number.
std::vector<uint16_t> values(TotabSignal& signal)
{
    std::vector<uint16_t> given;
    const uint32_t count = valueCount(signal);
    for (uint32_t rep = 0; rep < count; ++rep)
        given.push_back(static_cast<uint16_t>(signal.getInt(0, rep)));
    return given;
}

// Only marks the signal and does not send it: HandleCommand returns it once, after the chosen
// branch has run.
void fail(TotabSignal& signal, int32_t code)
{
    signal.setReplyCode(code);
    signal.setAck(0);
}

// Relies on the order of the token values. Aux tokens and monitor commands get a map picked by
// this test as well, but their branches do not use it.
bool isSignalToken(int32_t token)
{
    return token < T::SCAN_UNIT;
}

// Two single tokens and two ranges with both ends included. A new token value placed inside a
// range is handed to the monitor units without a case of its own.
bool isMonitorCommand(int32_t token)
{
    return token == T::CSIGMON_GET || token == T::SSIGMON_GET || (token >= T::SIGMON && token <= T::SSIGMON_REM) ||
           (token >= T::SCANMON && token <= T::SCANMON_SOURCE_QUERY);
}
}  // namespace

// Presets a positive acknowledge, lets one branch fill in values or refuse, and returns the signal
// at the single exit. A helper called from here must therefore neither free nor return the signal.
void RawDataManagerProcess::HandleCommand(TotabSignal* signal)
{
    // Tokens arrive shifted by a fixed offset. Taking it off gives the values that the switch and
    // the range tests compare.
    const int32_t token = signal->getToken() - COMMAND_TOKEN_OFFSET;
    SourceMap& map = isSignalToken(token) ? signalSources : scanSources;
    signal->setAck(1);
    switch (token)
    {
    case T::SIG_UNIT:
    case T::SIG_FREQ:
    case T::SIG_NAME:
    case T::SIG_INFO:
    case T::SIG_DATA:
    case T::SCAN_UNIT:
    case T::SCAN_FREQ:
    case T::SCAN_NAME:
    case T::SCAN_INFO:
        AnswerQuery(*signal, map, token);
        break;
    case T::SIGSTOR_GET:
    case T::SCANSTOR_GET:
    {
        // Counts only the storing sources, so the reply has no gaps: with sources 1, 2 and 5, of
        // which 2 is not storing, repetition 0 holds 1 and repetition 1 holds 5.
        uint32_t rep = 0;
        for (const auto& [number, source] : map)
        {
            if (source->IsStoring())
                signal->setInt(number, 0, rep++);
        }
        break;
    }
    case T::SIGSTOR_SET:
    case T::SIGSTOR_ADD:
    case T::SIGSTOR_REM:
    case T::SCANSTOR_SET:
    case T::SCANSTOR_ADD:
    case T::SCANSTOR_REM:
        SwitchStoring(*signal, map, token);
        break;
    case T::AUX_ADD:
    case T::AUX_GET:
    case T::AUX_REM:
    case T::AUX_SET:
        SwitchAux(*signal, token);
        break;
    case T::STAT:
        fail(*signal, BAD_PARAMETER);
        break;
    case T::SIG_SOURCE:
    case T::SCAN_SOURCE:
        SwitchVisibility(*signal, map);
        break;
    case T::SIG_SOURCE_QUERY:
    case T::SCAN_SOURCE_QUERY:
    {
        // Looks into the map itself instead of asking usable(), because hidden is a valid answer
        // here and goes back as 0 in argument 1.
        auto found = map.find(static_cast<uint16_t>(signal->getInt(0, 0)));
        if (found == map.end())
            fail(*signal, BAD_PARAMETER);
        else
            signal->setInt(found->second->IsVisible() ? 1 : 0, 1, 0);
        break;
    }
    default:
        // A token that is no monitor command gets a negative acknowledge without a reply code. For
        // the others, values from SCANMON upwards mean a scan monitor and lower ones a signal
        // monitor, looked up among the open units only.
        if (!isMonitorCommand(token))
            signal->setAck(0);
        else if (RawDataSigMonCU* monitor = token < T::SCANMON ? FindSignalMonitor(signal->getCuId()) : nullptr)
            monitor->HandleTotab(*signal);
        else if (RawDataScanMonCU* scanMonitor = token >= T::SCANMON ? FindScanMonitor(signal->getCuId()) : nullptr)
            scanMonitor->HandleTotab(*signal);
        else
            fail(*signal, NO_MONITOR);  // no monitor unit of the sending controller is open
    }
    signal->ReturnToSender();
}

// Argument 0 names the source and argument 1 of the same signal carries the text back. A refused
// query returns before any text is set.
void RawDataManagerProcess::AnswerQuery(TotabSignal& signal, const SourceMap& map, int32_t token)
{
    const auto number = static_cast<uint16_t>(signal.getInt(0, 0));
    if (!usable(map, number))
    {
        fail(signal, BAD_PARAMETER);
        return;
    }
    // at() cannot throw here, since usable() has just found the number in the same map.
    const RawDataSource& source = *map.at(number);
    std::string answer;
    switch (token)
    {
    case T::SIG_UNIT:
    case T::SCAN_UNIT:
        answer = source.GetUnitText();
        break;
    case T::SIG_NAME:
    case T::SCAN_NAME:
        answer = source.GetName();
        break;
    case T::SIG_FREQ:
    case T::SCAN_FREQ:
        answer = roundedFrequency(source);
        break;
    case T::SIG_INFO:
    case T::SCAN_INFO:
        answer = printed(source);
        break;
    // Of the tokens HandleCommand sends here, only SIG_DATA gets to this branch. The last point is
    // tested for null before it is printed.
    default:
        answer = source.GetLastPoint() != nullptr ? printed(*source.GetLastPoint()) : "no data yet";
    }
    signal.setStr(answer.c_str(), 1, 0);
}

// With numbers given, ADD and REM touch only the sources named. Without numbers REM stops every
// source of the map, hidden ones included, while ADD and SET start the visible ones.
void RawDataManagerProcess::SwitchStoring(TotabSignal& signal, const SourceMap& map, int32_t token)
{
    const bool remove = token == T::SIGSTOR_REM || token == T::SCANSTOR_REM;
    const bool set = token == T::SIGSTOR_SET || token == T::SCANSTOR_SET;
    const std::vector<uint16_t> given = values(signal);
    if (given.empty())
    {
        for (const auto& [number, source] : map)
        {
            if (remove)
                source->disableStoring();
            else if (source->IsVisible())
                source->enableStoring();
        }
        return;
    }
    // SET first stops what is not named and then goes on like ADD. With 1, 2 and 3 storing, SET 2
    // 4 stops 1 and 3 here, and the loop below enables 2 and 4.
    if (set)
    {
        for (const auto& [number, source] : map)
        {
            if (source->IsStoring() && std::find(given.begin(), given.end(), number) == given.end())
                source->disableStoring();
        }
    }
    // A bad number does not end the loop: the other numbers still take effect, and the command is
    // refused afterwards.
    bool error = false;
    for (uint16_t number : given)
    {
        auto found = map.find(number);
        if (found == map.end())
            error = true;
        else if (remove)
            found->second->disableStoring();
        else if (found->second->IsVisible())
            found->second->enableStoring();
        else
            error = true;
    }
    // Removing an unknown source is not refused, as it is not storing afterwards in any case.
    if (error && !remove)
        fail(signal, BAD_PARAMETER);
}

void RawDataManagerProcess::SwitchAux(TotabSignal& signal, int32_t token)
{
    if (token == T::AUX_GET)
    {
        uint32_t rep = 0;
        for (uint16_t number : auxSources)
            signal.setInt(number, 0, rep++);
        return;
    }
    // The copy is taken before any change, so that the event below goes out only when the content
    // differs. Adding a number that is already there sends none.
    const std::set<uint16_t> before = auxSources;
    const std::vector<uint16_t> given = values(signal);
    bool error = false;
    if (given.empty())
    {
        if (token == T::AUX_REM)
            auxSources.clear();
        else
        {
            for (const auto& [number, source] : signalSources)
                auxSources.insert(number);
        }
    }
    else if (token == T::AUX_REM)
    {
        // erase() stands to the left of || so that it runs for every number. The other way round,
        // the first miss would keep the remaining numbers in the set. A number given twice counts
        // as a miss the second time.
        for (uint16_t number : given)
            error = auxSources.erase(number) == 0 || error;
    }
    else
    {
        // SET drops the entries not named, and the loop below adds the missing ones: {1, 2} with
        // SET 2 3 becomes {2} here and {2, 3} at the end, provided 3 is usable.
        if (token == T::AUX_SET)
            std::erase_if(auxSources, [&](uint16_t number) {
                return std::find(given.begin(), given.end(), number) == given.end();
            });
        for (uint16_t number : given)
        {
            // An entry already in the set skips the check, so a source hidden since it was added
            // is no error.
            if (auxSources.contains(number))
                continue;
            if (usable(signalSources, number))
                auxSources.insert(number);
            else
                error = true;
        }
    }
    // Sent even when some of the numbers were refused, because the others may have changed the
    // set.
    if (auxSources != before)
        (void)EventSignal::sendEvent('V', EVENT_AUX_CHANGED, 0, 0, 0, false);
    if (error)
        fail(signal, BAD_PARAMETER);
}

// Argument 0 names the source, and a value other than 0 in argument 1 makes it visible. While
// there are runs, the command is refused without a reply code.
void RawDataManagerProcess::SwitchVisibility(TotabSignal& signal, SourceMap& map)
{
    if (runManager && runManager->HasRuns())
    {
        signal.setAck(0);
        return;
    }
    auto found = map.find(static_cast<uint16_t>(signal.getInt(0, 0)));
    if (found == map.end())
    {
        fail(signal, BAD_PARAMETER);
        return;
    }
    RawDataSource& source = *found->second;
    const bool visible = signal.getInt(1, 0) != 0;
    // The address shows which of the two maps HandleCommand picked, and with it which kind of
    // monitor has to see the command.
    if (&map == &signalSources)
    {
        for (auto& [socket, monitor] : openSignalMonitors)
            monitor->HandleTotab(signal);
    }
    else
    {
        for (auto& [socket, monitor] : openScanMonitors)
            monitor->HandleTotab(signal);
    }
    // Set anew after the monitors had the signal in hand, so that the acknowledge depends only on
    // the switch below.
    signal.setAck(1);
    // Storing ends before the source is hidden. SwitchStoring in turn does not start a hidden
    // source.
    if (!visible)
        source.disableStoring();
    if (!source.SetVisible(visible))
        fail(signal, NOT_SWITCHABLE);
}

// The title line goes out even when no source is visible.
void RawDataManagerProcess::ListSources(ListSignal& list, const char* title, const SourceMap& map) const
{
    list.addLine(title);
    for (const auto& [number, source] : map)
    {
        if (source->IsVisible())
            list.addLine(printed(*source));
    }
}

void RawDataManagerProcess::HandleList(ListSignal* signal)
{
    // One line per visible source of both maps, the signal sources first.
    const auto perSource = [&](const char* title, auto line) {
        signal->addLine(title);
        // The pairs hold pointers, since the maps own their sources through unique pointers and
        // cannot be copied.
        for (const auto& [kind, map] : {std::pair<const char*, const SourceMap*>{"Sig|", &signalSources},
                                        std::pair<const char*, const SourceMap*>{"Scan|", &scanSources}})
        {
            for (const auto& [number, source] : *map)
            {
                // For signal source 3 the line reads "Sig|3|" followed by the text that the
                // callable makes of the source.
                if (source->IsVisible())
                    signal->addLine(std::string(kind) + std::to_string(number) + "|" + line(*source));
            }
        }
    };
    switch (signal->getListingId())
    {
    case 8:
        ListSources(*signal, "RAWD:SIG", signalSources);
        break;
    case 9:
        ListSources(*signal, "RAWD:SCAN", scanSources);
        break;
    case 10:
        ListSources(*signal, "RAWD:SIG", signalSources);
        signal->addLine("");
        ListSources(*signal, "RAWD:SCAN", scanSources);
        break;
    case 11:
        perSource("RAWD:NAME", [](const RawDataSource& source) { return source.GetName(); });
        break;
    case 12:
        perSource("RAWD:UNIT", [](const RawDataSource& source) { return source.GetUnitText(); });
        break;
    case 13:
        // Not rounded, unlike the answer of the FREQ commands: an interval of 0.8 s gives "1.25
        // Hz" here and "1 Hz" there.
        perSource("RAWD:FREQ", [](const RawDataSource& source) {
            std::ostringstream out;
            out << frequency(source) << " Hz";
            return out.str();
        });
        break;
    case 14:
        perSource("RAWD:TYPE", [](const RawDataSource& source) { return std::to_string(source.GetInfo().GetDataType()); });
        break;
    case 15:
        signal->addLine("RAWD:AUX");
        for (uint16_t number : auxSources)
            signal->addLine(std::to_string(number));
        break;
    // Listings declared by keyword share this one id, so the keyword tells them apart. Both
    // keywords are registered in DefaultInitHandler.
    case ListJob::DECLARED_LISTING:
        if (signal->getKeyword() == "TPINFOS")
        {
            signal->addLine("TPINFOS");
            TraceSignalProbe::instance()->listTracePoints(*signal);
        }
        else if (signal->getKeyword() == "TPLIST")
        {
            signal->addLine("TPLIST");
            TraceSignalProbe::instance()->listConfig(*signal);
        }
        break;
    default:
        break;
    }
    // Reached from every case, so a request with an unknown id goes back as well, with no line
    // added.
    signal->returnToRequester();
}
