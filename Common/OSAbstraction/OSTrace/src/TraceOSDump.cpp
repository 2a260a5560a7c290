// The two debug-shell dumps of the OS statistics: "oslog" (OS DebugLog with errors and tick checks)
// and the others ("osstats", "ossig", "ospri", "osproc").
#include "Clock.h"
#include "OSUtilClock.h"
#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceFunction.h"
#include "TraceOS.h"
#include "TraceOSArea.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>

namespace
{
// DumpSink counts a line before comparing with this limit, so the trace goes out with the eleventh
// line, not the tenth.
constexpr uint32_t LINES_PER_TRACE = 10;
constexpr uint32_t YIELD_EVERY = 1000;
constexpr uint32_t EVENTS = TraceOS::EVENT_LOG_SIZE;
// A date line needs more than 100 event lines since the previous one, and it also waits for an
// event that carries a time, so the gap can be longer.
constexpr uint32_t DATE_LINE_AFTER = 100;
constexpr uint32_t ANALYZE_PAUSE_EVERY = 500;
// Progress is reported at event indexes 0, 1001, 2002 and so on, independently of the pauses at
// 500, 1000, 1500.
constexpr uint32_t ANALYZE_REPORT_EVERY = 1001;
// The comparison is strictly greater, so 400 live signals of a class is the first count that gives
// a caution.
constexpr int32_t HIGH_SIGNAL_COUNT = 399;
// Samples with this priority number or a higher one are what the dump texts call p30/p31. A higher
// number means a less urgent process.
constexpr uint32_t PRIORITY_LOW = 30;
// Converts a gap between two samples into a number of sampling steps. It has to agree with the
// "500 ms" written in the table headings.
constexpr uint32_t SAMPLE_STEP_MS = 500;

// Atomic because SetAnalyzePause may be called from another thread while dumpStats is running.
std::atomic<uint32_t> analyzePauseMs{TraceOS::ANALYZE_PAUSE_MS};

// Collects the dump's text lines into forced trace lines of at most eleven lines each, every line
// preceded by a line feed; yields once in every 1000 lines.
class DumpSink
{
public:
    // Lines still collected go out here, so the end of a dump appears only when its sink is
    // destroyed. Callers limit the scope of the sink to get the output in the right order.
    ~DumpSink() { flush(); }

    void line(const std::string& text)
    {
        if (total++ % YIELD_EVERY == 0)
            OSUtil::Delay(0);
        collected += '\n';
        collected += text;
        if (++linesInTrace > LINES_PER_TRACE)
            flush();
    }

private:
    void flush()
    {
        // Without this test a sink whose last line had just completed a trace would send an empty
        // one from its destructor.
        if (linesInTrace == 0)
            return;
        TRACE_FORCE_STREAM(collected);
        collected.clear();
        linesInTrace = 0;
    }

    std::string collected;
    uint32_t linesInTrace = 0;
    uint32_t total = 0;
};

// Turns the recording switch off while a dump reads the actual area.
class SwitchOff
{
public:
    // The switch is read before it is turned off, so the destructor knows the earlier state. For
    // the last session the switch is left alone and recording of the present run goes on during
    // the dump.
    explicit SwitchOff(bool actual) : saved(TraceOS::GetSwitch()), active(actual)
    {
        if (active)
            TraceOS::SetSwitch(false);
    }
    // Puts back the saved state rather than simply turning the switch on, so recording that was
    // already off stays off. Being a destructor, it also covers the early return on a wrong magic
    // number.
    ~SwitchOff()
    {
        if (active)
            TraceOS::SetSwitch(saved);
    }

private:
    bool saved;
    bool active;
};

// Used for both the opening and the closing line of a dump, for example "--- OS Stats of LAST
// SESSION".
std::string sessionLine(const char* title, bool actual)
{
    return TraceFormat("--- %s of %s SESSION", title, actual ? "ACTUAL" : "LAST");
}

// The calendar text of seconds in the C library's asctime form, with or without its line feed.
std::string calendarText(int64_t seconds, bool withLineFeed)
{
    char text[64];
    Clock::FormatAsctimeUtc(seconds, text, sizeof text);
    std::string result = text;
    if (withLineFeed)
        result += '\n';
    return result;
}

// The calendar time of a ms tick of the recording.
int64_t calendarOfTick(const TraceOSArea& area, uint32_t ms)
{
    // Both ticks are cut to whole seconds before they are subtracted, so the result can differ by
    // one second from the true distance: with startMs 1999 and ms 2000 it is one second after the
    // start, although one millisecond has passed.
    return area.startSeconds + ms / 1000 - area.startMs / 1000;
}

// Looks for the pid among the known processes first, then among the killed ones, and falls back to
// the plain number. The number after the colon is the index into the block table, so "name:3"
// refers to the row with ref 3. The number form is unsigned, which makes pid -1 appear as
// 4294967295.
std::string processText(const TraceOSArea& area, int32_t pid)
{
    // A pid of 0 marks a free slot, so it must not match one and take over a stale name.
    for (uint32_t index = 0; index < area.processesInUse; ++index)
        if (area.processes[index].pid == pid && pid != 0)
            return TraceFormat("%s:%u", area.processes[index].name, area.processes[index].blockIndex);
    // The killed table is searched in storage order, not by age, so the entry in the lowest slot
    // wins if a pid occurs twice. Entries of kind 'B' are not taken as processes.
    for (const TraceOSArea::Killed& killed : area.killed)
        if (killed.pid == pid && pid != 0 && killed.kind != 'B')
            return TraceFormat("%s:%u", killed.name, killed.blockIndex);
    return TraceFormat("%lu", static_cast<unsigned long>(static_cast<uint32_t>(pid)));
}

// The result points into the area itself and is null for pid 0 and for a pid that is not in the
// process table. A pid found only in the killed table therefore has no priority or kind here.
const TraceOSArea::Process* findProcess(const TraceOSArea& area, int32_t pid)
{
    for (uint32_t index = 0; index < area.processesInUse; ++index)
        if (area.processes[index].pid == pid && pid != 0)
            return &area.processes[index];
    return nullptr;
}

// Gives a tag three characters wide for priorities below 100, such as "p05", so that the columns
// line up. Unknown processes and kinds get three blanks. dumpStats compares the result with "bg ",
// trailing blank included, so a change of that text must be made in both places.
std::string priorityTag(const TraceOSArea& area, int32_t pid)
{
    const TraceOSArea::Process* process = findProcess(area, pid);
    if (process == nullptr)
        return "   ";
    // An ended process carries ENDED_OFFSET on top of its priority. The remainder gives the
    // priority it had while running.
    const unsigned long priority = process->priority % TraceOSArea::ENDED_OFFSET;
    switch (process->kind)
    {
    case 'p':
        return TraceFormat("p%02lu", priority);
    case 'i':
        return TraceFormat("i%02lu", priority);
    case 'b':
        return "bg ";
    case 't':
        return "tim";
    default:
        return "   ";
    }
}

// The name is stored per slot, so the class id has to be mapped to its slot first.
std::string signalName(const TraceOSArea& area, uint32_t classId)
{
    return area.classNames[TraceOS::GetClassSlot(classId)];
}

// Names the kinds whose eventLine text begins with a time. The order check, the '!' mark and the
// date lines depend on that, so a kind added here also needs the time columns in eventLine.
bool isTimed(uint32_t kind)
{
    return kind == TraceOSArea::EVENT_SEND || kind == TraceOSArea::EVENT_SIGNAL_ALLOC || kind == TraceOSArea::EVENT_IRQ ||
           kind == TraceOSArea::EVENT_ERROR;
}

// dumpDebugLog prints this twice, before the events and again after the errors, so the explanation
// is near both ends of a long log.
void legend(DumpSink& sink)
{
    static const char* const lines[] = {
        "--------------------------------------------------------------------",
        "          <pri> P  <process:bref> |                                  - swap-in process",
        "<systime> <pri> A  <process:bref> a               | <signal>         - alloc sig",
        "<systime> <pri> S  <fromProcess:bref> -> <toProcess:bref>  | <signal> - send sig",
        "<systime> <blockId> EE ERROR code: <errCode> <extraVal1> <extraVal2> - error",
        "<systime>       I  <IRQ> <blockId>                                   - irq",
        "<systime>       IJ <LINE> <blockId>                                  - irq jump",
        "<systime>       IS <source> <funcPtr> <blockId>                      - irq switch",
        "<systime>       T  <date/time>                                       - date and time",
        "<systime>! <pri>x  ...       (with any x)                            - time order error",
        "----------------------------------------------------------------",
        "     <:bref> after process names is a block reference, see block list for name/id",
        "--------------------------------------------------------------------",
    };
    for (const char* text : lines)
        sink.line(text);
}

// Turns one recorded event into one text line. What values[] holds depends on the kind: for a send
// it is sender pid, receiver pid and signal class, while an allocation uses the first for the pid
// and the third for the signal class. The events are stored with plain numbers, and the names are
// looked up only here.
std::string eventLine(const TraceOSArea& area, const TraceOSArea::Event& event)
{
    static const char* const irqNames[] = {"IRQ0", "IRQ1", "IRQ2", "IRQ3", "SINT", "WINT"};
    static const char* const sourceNames[] = {"SINT0", "SINT1", "SINT2", "WINT1", "WINT2",
                                              "WINT4", "WINT5", "WINT6", "WINT7"};
    // Widened to unsigned long because the printf-style formats use %lu, which uint32_t does not
    // match on every platform.
    const unsigned long ms = event.ms;
    const unsigned long us = event.microseconds;
    const unsigned long block = event.block;
    switch (event.kind)
    {
    case TraceOSArea::EVENT_SEND:
    {
        const int32_t sender = static_cast<int32_t>(event.values[0]);
        // The strings behind these c_str() calls are temporaries that live until the end of the
        // full expression, so they are valid during formatting but must not be kept as pointers.
        return TraceFormat("%10lu.%03lu %s S  %-26s -> %-26s | %s", ms, us, priorityTag(area, sender).c_str(),
                           processText(area, sender).c_str(),
                           processText(area, static_cast<int32_t>(event.values[1])).c_str(),
                           signalName(area, event.values[2]).c_str());
    }
    case TraceOSArea::EVENT_SWAP_IN:
    {
        const int32_t pid = static_cast<int32_t>(event.values[0]);
        // Blanks stand in for the time, which is why isTimed leaves this kind out.
        return TraceFormat("               %s P  %-26s |", priorityTag(area, pid).c_str(),
                           processText(area, pid).c_str());
    }
    case TraceOSArea::EVENT_SIGNAL_ALLOC:
    {
        const int32_t pid = static_cast<int32_t>(event.values[0]);
        // The empty string padded to 26 characters takes the place of the receiver column, so the
        // signal names of A and S lines stand under each other.
        return TraceFormat("%10lu.%03lu %s A  %-26s a  %-26s | %s", ms, us, priorityTag(area, pid).c_str(),
                           processText(area, pid).c_str(), "", signalName(area, event.values[2]).c_str());
    }
    case TraceOSArea::EVENT_IRQ:
        return TraceFormat("%10lu.%03lu iii I  %s 0x%08lx", ms, us, event.values[0] < 6 ? irqNames[event.values[0]] : "???",
                           block);
    case TraceOSArea::EVENT_IRQ_SWITCH:
        // Nine source names are known, so the limit must grow together with the table.
        return TraceFormat("               iii IS        %s 0x%08lx",
                           event.values[0] < 9 ? sourceNames[event.values[0]] : "???", block);
    case TraceOSArea::EVENT_IRQ_JUMP:
        return TraceFormat("               iii IJ         %lu 0x%08lX 0x%08lx",
                           static_cast<unsigned long>(event.values[0]), static_cast<unsigned long>(event.values[1]),
                           block);
    case TraceOSArea::EVENT_ERROR:
        // Each of the three values is passed twice, once for the decimal and once for the
        // hexadecimal form.
        return TraceFormat("%10lu.%03lu 0x%08lx EE ERROR code: %lu (=0x%lX) - extra1: %lu (=0x%lX) - extra2: %lu (=0x%lX)",
                           ms, us, block, static_cast<unsigned long>(event.values[0]),
                           static_cast<unsigned long>(event.values[0]), static_cast<unsigned long>(event.values[1]),
                           static_cast<unsigned long>(event.values[1]), static_cast<unsigned long>(event.values[2]),
                           static_cast<unsigned long>(event.values[2]));
    default:
        // A slot with another kind gives an empty text, and dumpDebugLog still prints it as an
        // empty line.
        return std::string();
    }
}

// Compares milliseconds first and microseconds only on a tie: 5.900 is earlier than 6.100. Equal
// times are not earlier, so two events with the same stamp are in order.
bool earlier(uint32_t ms, uint32_t us, uint32_t thanMs, uint32_t thanUs)
{
    return ms < thanMs || (ms == thanMs && us < thanUs);
}

// The index in the first column is the reference that processText appends after the colon. Rows
// without a block are left out, so the indexes shown can have gaps.
void blockTable(const TraceOSArea& area, DumpSink& sink)
{
    sink.line("=========================================");
    sink.line("block table");
    sink.line("ref  id           name");
    sink.line("-----------------------------------------");
    for (uint32_t index = 0; index < TraceOSArea::BLOCK_ENTRIES; ++index)
        if (area.blocks[index].block != 0)
            sink.line(TraceFormat("%3lu 0x%08lX %-26s", static_cast<unsigned long>(index),
                                  static_cast<unsigned long>(static_cast<uint32_t>(area.blocks[index].block)),
                                  area.blocks[index].name));
    sink.line("=========================================");
}

// The capture summary of the S and A entries, and the block table.
void captureSummary(const TraceOSArea& area, DumpSink& sink)
{
    // Starting at the largest value lets the first matching event set the minimum.
    uint32_t first = 0xFFFFFFFFu;
    uint32_t last = 0;
    for (const TraceOSArea::Event& event : area.eventLog)
    {
        // Only sends and allocations define the capture range. Errors and interrupts are ignored
        // here even though they have times as well.
        if (event.kind != TraceOSArea::EVENT_SEND && event.kind != TraceOSArea::EVENT_SIGNAL_ALLOC)
            continue;
        first = std::min(first, event.ms);
        last = std::max(last, event.ms);
    }
    // Applies when no send or allocation was found: first is still 4294967295 and last is 0.
    // Setting first to 0 gives a length of 0 instead of a wrapped difference.
    if (first > last)
        first = last;
    // The text has line feeds of its own, but DumpSink counts it as a single line. The calendar
    // texts bring the feeds that end the first three rows.
    sink.line(TraceFormat("---\nsystem start:   %lums    %scapture start:  %lums    %scapture end:    %lums    %s"
                          "capture length: %lums\n",
                          static_cast<unsigned long>(area.startMs), calendarText(area.startSeconds, true).c_str(),
                          static_cast<unsigned long>(first), calendarText(calendarOfTick(area, first), true).c_str(),
                          static_cast<unsigned long>(last), calendarText(calendarOfTick(area, last), true).c_str(),
                          static_cast<unsigned long>(last - first)));
    // dumpDebugLog recounts the errors before it calls here. dumpStats does not, so it shows
    // whatever count the area holds at that moment.
    if (area.orderErrors != 0)
        sink.line(TraceFormat("---\nCAUTION: found %lu time-order errors in this capture!",
                              static_cast<unsigned long>(area.orderErrors)));
    blockTable(area, sink);
}

// An entry with time 0.000 counts as an unused slot and prints nothing, so partly filled error
// tables give no blank rows.
void errorLine(const TraceOSArea::Error& error, DumpSink& sink)
{
    if (error.ms == 0 && error.microseconds == 0)
        return;
    sink.line(TraceFormat("%10lu.%03lu 0x%08lx 0x%08lx ERROR code:%lu(=0x%lX) extra1:%lu(=0x%lX) extra2:%lu(=0x%lX) %s",
                          static_cast<unsigned long>(error.ms), static_cast<unsigned long>(error.microseconds),
                          static_cast<unsigned long>(static_cast<uint32_t>(error.block)),
                          static_cast<unsigned long>(static_cast<uint32_t>(error.pid)),
                          static_cast<unsigned long>(error.code), static_cast<unsigned long>(error.code),
                          static_cast<unsigned long>(error.extra1), static_cast<unsigned long>(error.extra1),
                          static_cast<unsigned long>(error.extra2), static_cast<unsigned long>(error.extra2),
                          error.processName));
}

// The area is not const because the dump writes to it: it resets positions that are out of range
// and keeps the state of the time-order check there.
void dumpDebugLog(TraceOSArea& area, bool actual, DumpSink& sink)
{
    // Has to come before the first read, so that no event is recorded into the ring while it is
    // being listed. Recording resumes when the function returns.
    const SwitchOff off(actual);
    sink.line(sessionLine("OS DebugLog", actual));
    if (!area.HasMagic())
    {
        sink.line("wrong magic number! no data.");
        return;
    }
    // A matching magic number says nothing about the positions, so they are checked on their own.
    // After a reset the list starts at slot 0 and may no longer run from oldest to newest.
    if (area.eventPosition >= EVENTS)
    {
        area.eventPosition = 0;
        sink.line("Buffer position reset!");
    }
    if (area.lastErrorPosition > TraceOSArea::ERROR_ENTRIES - 1)
    {
        area.lastErrorPosition = 0;
        sink.line("Err-Buffer position reset!");
    }
    legend(sink);
    // With the reference time at 0.000 the first timed event can never count as out of order,
    // since nothing is earlier than zero.
    area.orderMs = 0;
    area.orderMicroseconds = 0;
    area.orderErrors = 0;
    uint32_t linesSinceDate = 0;
    for (uint32_t step = 0; step < EVENTS; ++step)
    {
        // eventPosition is taken as the oldest entry. With a position of 3 the slots are visited
        // as 3, 4 and so on to the last, then 0, 1, 2.
        const TraceOSArea::Event& event = area.eventLog[(area.eventPosition + step) % EVENTS];
        std::string text = eventLine(area, event);
        // Events without a time are counted too, so this measures lines printed and not timed
        // events.
        ++linesSinceDate;
        const bool timed = isTimed(event.kind);
        if (timed)
        {
            if (earlier(event.ms, event.microseconds, area.orderMs, area.orderMicroseconds))
            {
                // The time takes ten digits, a point and three digits, indexes 0 to 13, so index
                // 14 is the blank behind it. Only timed kinds are sure to have that layout.
                text[14] = '!';
                ++area.orderErrors;
            }
            // The reference moves on even after an error, so one jump backwards is counted once:
            // of the times 10, 5, 6 only the 5 is marked.
            area.orderMs = event.ms;
            area.orderMicroseconds = event.microseconds;
        }
        sink.line(text);
        if (timed && linesSinceDate > DATE_LINE_AFTER)
        {
            sink.line(TraceFormat("%10lu.%03lu     T  --- date/time: %s ---", static_cast<unsigned long>(event.ms),
                                  static_cast<unsigned long>(event.microseconds),
                                  calendarText(calendarOfTick(area, event.ms), false).c_str()));
            linesSinceDate = 0;
        }
    }
    // Must follow the loop, because it reports the number of order errors counted there.
    captureSummary(area, sink);
    sink.line("-----------------------------------------");
    sink.line("-- first errors: ------------------------");
    // The first errors are listed in slot order, while the last errors form a ring and are read
    // starting at lastErrorPosition.
    for (const TraceOSArea::Error& error : area.firstErrors)
        errorLine(error, sink);
    sink.line("-----------------------------------------");
    sink.line("-- last errors: -------------------------");
    for (uint32_t step = 0; step < TraceOSArea::ERROR_ENTRIES; ++step)
        errorLine(area.lastErrors[(area.lastErrorPosition + step) % TraceOSArea::ERROR_ENTRIES], sink);
    sink.line("-----------------------------------------");
    legend(sink);
    sink.line(sessionLine("TickSignalChecks", actual));
    sink.line("--------------------------------------------------------------------");
    sink.line("TickSignalChecks");
    sink.line("TickSignal counter - entries each +/-100 ");
    sink.line("     msecs          count   time");
    for (uint32_t step = 0; step < TraceOSArea::TICK_ENTRIES; ++step)
    {
        const TraceOSArea::Tick& tick = area.ticks[(area.tickPosition + step) % TraceOSArea::TICK_ENTRIES];
        // A tick entry is taken as unused only if its time and its count are all zero.
        if (tick.ms == 0 && tick.microseconds == 0 && tick.count == 0)
            continue;
        sink.line(TraceFormat("%10lu.%03lu %10lu | %s", static_cast<unsigned long>(tick.ms),
                              static_cast<unsigned long>(tick.microseconds),
                              static_cast<unsigned long>(static_cast<uint32_t>(tick.count)),
                              calendarText(calendarOfTick(area, tick.ms), false).c_str()));
    }
    sink.line("--------------------------------------------------------------------");
    sink.line(sessionLine("end OS DebugLog", actual));
}

// Counters for one pid. The map in dumpStats creates an entry at the first mention of the pid,
// with everything at zero, so a pure receiver gets one as well.
struct ProcessCounts
{
    uint32_t scheduled = 0;
    uint32_t allocs = 0;
    uint32_t sent = 0;
    uint32_t received = 0;
    bool background = false;
};

// The set has already sorted the names and removed duplicates. An empty set gives an empty text.
std::string joined(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Goes through the event ring once to fill two maps, then derives the lists, counters and cautions
// from them and from the tables of the area. The second half relies on the maps being complete.
void dumpStats(TraceOSArea& area, bool actual, DumpSink& sink)
{
    const SwitchOff off(actual);
    sink.line(sessionLine("OS Stats", actual));
    if (!area.HasMagic())
    {
        sink.line("wrong magic number! no data.");
        return;
    }
    // Keyed by signed pid, so the list by pid puts pids with the top bit set before the others,
    // although they are printed as large hexadecimal numbers.
    std::map<int32_t, ProcessCounts> processes;
    // The key is the signal class. In the pair, first counts allocations and second counts sends.
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> signals;
    // Counting does not depend on the order of events, so the ring is read from slot 0 without
    // regard to eventPosition.
    for (uint32_t index = 0; index < EVENTS; ++index)
    {
        if (index % ANALYZE_REPORT_EVERY == 0)
            sink.line(TraceFormat("analyzing... (%lu%% done)", static_cast<unsigned long>(index * 100 / EVENTS)));
        // Gives other processes time during the long analysis. The pause is loaded anew each time,
        // so a changed value applies from the next pause on.
        if (index > 0 && index % ANALYZE_PAUSE_EVERY == 0)
            OSUtil::Delay(analyzePauseMs.load());
        const TraceOSArea::Event& event = area.eventLog[index];
        const int32_t first = static_cast<int32_t>(event.values[0]);
        switch (event.kind)
        {
        case TraceOSArea::EVENT_SWAP_IN:
            ++processes[first].scheduled;
            // Noted at the swap-in itself, so a process seen only as sender or receiver is not
            // marked as background.
            if (priorityTag(area, first) == "bg ")
                processes[first].background = true;
            break;
        case TraceOSArea::EVENT_SIGNAL_ALLOC:
            ++processes[first].allocs;
            ++signals[event.values[2]].first;
            break;
        case TraceOSArea::EVENT_SEND:
            ++processes[first].sent;
            // Indexing the map creates the receiver if needed. This is how a process that gets
            // signals but never runs reaches the caution about receivers never scheduled.
            ++processes[static_cast<int32_t>(event.values[1])].received;
            ++signals[event.values[2]].second;
            break;
        default:
            break;
        }
    }
    sink.line("analyzed. (100% done)");
    sink.line("====================================");
    captureSummary(area, sink);
    sink.line("====================================");

    // A background process that was scheduled is tagged "pbg" in these lists.
    auto tag = [&](int32_t pid) {
        const auto found = processes.find(pid);
        return found != processes.end() && found->second.background ? std::string("pbg") : priorityTag(area, pid);
    };
    sink.line("processes referenced in this capture");
    // Keyed by the shown text, so pids with the same text share one row and the highest pid stays.
    // The list by pid has a row for each.
    std::map<std::string, int32_t> byName;
    for (const auto& entry : processes)
        byName[processText(area, entry.first)] = entry.first;
    sink.line("  - sort by name -");
    for (const auto& entry : byName)
        sink.line(TraceFormat("%-26s %s 0x%08lx", entry.first.c_str(), tag(entry.second).c_str(),
                              static_cast<unsigned long>(static_cast<uint32_t>(entry.second))));
    sink.line("  - sort by pid -");
    for (const auto& entry : processes)
        sink.line(TraceFormat("0x%08lx %s %-26s", static_cast<unsigned long>(static_cast<uint32_t>(entry.first)),
                              tag(entry.first).c_str(), processText(area, entry.first).c_str()));
    sink.line("blocks referenced in this capture");
    blockTable(area, sink);
    sink.line("signals referenced in this capture");
    // Whole formatted lines are stored, so the set does the sorting. In the second set the number
    // comes first with eight zero-padded hexadecimal digits, which makes text order equal to
    // numeric order.
    std::set<std::string> byLetters;
    std::set<std::string> byNumbers;
    for (const auto& entry : signals)
    {
        const std::string name = signalName(area, entry.first);
        const unsigned long count = entry.second.first + entry.second.second;
        byLetters.insert(TraceFormat("%-26s 0x%08lx %lu", name.c_str(), static_cast<unsigned long>(entry.first), count));
        byNumbers.insert(TraceFormat("0x%08lx %10lu %-26s", static_cast<unsigned long>(entry.first), count, name.c_str()));
    }
    sink.line("  - ABC -");
    for (const std::string& text : byLetters)
        sink.line(text);
    sink.line("  - 123 -");
    for (const std::string& text : byNumbers)
        sink.line(text);
    sink.line("====================================");

    sink.line("process counter of this capture");
    sink.line("prio  process name                                 scheduled   sig-alloc      sender      receiver");
    std::set<std::string> neverScheduled;
    std::set<std::string> killedReferenced;
    std::map<uint32_t, std::set<std::string>> scheduledByPriority;
    for (const auto& entry : processes)
    {
        const std::string name = processText(area, entry.first);
        const ProcessCounts& counts = entry.second;
        // A count of zero is shown as "?" in the same ten columns, since the capture may simply
        // not contain the swap-in.
        const std::string scheduled =
            counts.scheduled > 0 ? TraceFormat("%10lu", static_cast<unsigned long>(counts.scheduled)) : "         ?";
        sink.line(TraceFormat("%s %-40s %s   %10lu   %10lu   %10lu", tag(entry.first).c_str(), name.c_str(),
                              scheduled.c_str(), static_cast<unsigned long>(counts.allocs),
                              static_cast<unsigned long>(counts.sent), static_cast<unsigned long>(counts.received)));
        // There is no break, so a pid that occurs more than once in the killed table gets a line
        // for each entry.
        for (const TraceOSArea::Killed& killed : area.killed)
        {
            if (killed.pid == entry.first && entry.first != 0 && killed.kind != 'B')
            {
                sink.line(TraceFormat("!!! %s KILLED at %s !!!", name.c_str(), calendarText(killed.entryTime, false).c_str()));
                killedReferenced.insert(name);
            }
        }
        if (counts.received > 0 && counts.scheduled == 0)
            neverScheduled.insert(name);
        if (counts.scheduled > 0)
        {
            const TraceOSArea::Process* process = findProcess(area, entry.first);
            // A process that is no longer in the table has no known priority and is filed under 0.
            // The map is ordered by priority number, which sorts the table below and puts the
            // least urgent group last.
            scheduledByPriority[process != nullptr ? process->priority % TraceOSArea::ENDED_OFFSET : 0].insert(
                TraceFormat("%s %-40s %10lu", tag(entry.first).c_str(), name.c_str(),
                            static_cast<unsigned long>(counts.scheduled)));
        }
    }
    sink.line("====================================");
    sink.line("scheduled processes sorted by prio");
    sink.line("pri name                                     schedule-count");
    for (const auto& entry : scheduledByPriority)
        for (const std::string& text : entry.second)
            sink.line(text);
    sink.line("====================================");
    sink.line("signal counter of this capture");
    sink.line("  signal name                                  allocs       sent");
    for (const auto& entry : signals)
        sink.line(TraceFormat("%-40s %10lu %10lu", signalName(area, entry.first).c_str(),
                              static_cast<unsigned long>(entry.second.first),
                              static_cast<unsigned long>(entry.second.second)));
    sink.line("====================================");
    sink.line("results/observations");
    if (!neverScheduled.empty())
        sink.line(TraceFormat("!!! CAUTION: receiver process(es) never scheduled: %s", joined(neverScheduled).c_str()));
    if (!killedReferenced.empty())
        sink.line(TraceFormat("!!! CAUTION: killed process(es) referenced: %s", joined(killedReferenced).c_str()));
    // These counts come from the counters kept in the area, not from the events, so they include
    // signals whose allocation has already left the ring.
    for (uint32_t slot = 0; slot < TraceOS::CLASS_SLOTS; ++slot)
        if (area.liveCount[slot] > HIGH_SIGNAL_COUNT)
            sink.line(TraceFormat("!!! CAUTION: high signal counter for %s: %9d max=%d", area.classNames[slot],
                                  area.liveCount[slot], area.mostAlive[slot]));
    if (!scheduledByPriority.empty())
    {
        std::set<std::string> lowest;
        for (const auto& entry : processes)
        {
            const TraceOSArea::Process* process = findProcess(area, entry.first);
            // rbegin() is the highest priority number that was scheduled. Processes missing from
            // the table were filed under 0 only for lack of information, so they are kept out of
            // this result.
            if (entry.second.scheduled > 0 && process != nullptr &&
                process->priority % TraceOSArea::ENDED_OFFSET == scheduledByPriority.rbegin()->first)
                lowest.insert(processText(area, entry.first));
        }
        sink.line(TraceFormat("lowest prio process(es) active in this capture: %s", joined(lowest).c_str()));
    }
    // Once the highest index used reaches the end of the table, all its entries are valid. Before
    // that samplePosition is the index of the newest sample, so a position of 4 means 5 entries.
    const bool wrapped = area.highestSampleUsed >= TraceOSArea::SAMPLE_ENTRIES - 1;
    const unsigned long samples = wrapped ? TraceOSArea::SAMPLE_ENTRIES : area.samplePosition + 1;
    sink.line(TraceFormat("%sospri-table has %lu entries", samples > 100 && !wrapped ? "!!! CAUTION: " : "", samples));
    const TraceOSArea::Sample& lastSample = area.samples[area.samplePosition];
    // The two branches tell whether the newest sample shows low-priority work. If not, the
    // difference says how long before it that was last seen: samples at 12000 and 9500 give 2500
    // ms.
    if (lastSample.priority >= PRIORITY_LOW)
        sink.line(TraceFormat("last entry in ospri-table is p30/p31. last active at %lu",
                              static_cast<unsigned long>(lastSample.ms)));
    else
        sink.line(TraceFormat("!!! CAUTION: last entry in ospri-table is not p30/p31. Last entry has prio p%02u at %lu\n"
                              "    last prio30/31 active at:  %lu (-%lums)",
                              static_cast<unsigned>(lastSample.priority), static_cast<unsigned long>(lastSample.ms),
                              static_cast<unsigned long>(area.lastPriority30Time),
                              static_cast<unsigned long>(lastSample.ms - area.lastPriority30Time)));
    sink.line(sessionLine("end OS Stats", actual));
}

// Takes no SwitchOff, so with the actual area the counters may move while the list is printed and
// rows need not belong to the same instant.
void dumpSignalCounters(const TraceOSArea& area, bool actual, DumpSink& sink)
{
    sink.line(sessionLine("Signal Counter list", actual));
    if (!area.HasMagic())
    {
        sink.line("wrong magic number! no data.");
        return;
    }
    // Selects by the peak and not by the present count, so a signal that was used and completely
    // freed still appears, with a live count of 0.
    for (uint32_t slot = 0; slot < TraceOS::CLASS_SLOTS; ++slot)
        if (area.mostAlive[slot] != 0)
            sink.line(TraceFormat("%4lu %9d max=%d %s", static_cast<unsigned long>(slot), area.liveCount[slot],
                                  area.mostAlive[slot], area.classNames[slot]));
    sink.line(" --- ossig: unused signals not shown!");
    sink.line("");
    sink.line("Signal owner/queue count");
    sink.line("! process                  !    owner ! in queue  !");
    for (uint32_t slot = 0; slot < TraceOS::PROCESS_SLOTS; ++slot)
    {
        const int32_t pid = area.pidBySlot[slot];
        // Skips free slots and processes that neither own nor queue a signal. The pid -1 is a real
        // row and is printed as "OS".
        if (pid == 0 || (area.ownedCount[slot] == 0 && area.queuedCount[slot] == 0))
            continue;
        sink.line(TraceFormat("%-26s %10d %10d", pid == -1 ? "OS" : processText(area, pid).c_str(),
                              area.ownedCount[slot], area.queuedCount[slot]));
    }
    sink.line(sessionLine("end Signal Counter list", actual));
}

void dumpPriorities(const TraceOSArea& area, bool actual, DumpSink& sink)
{
    sink.line(sessionLine("Active priorities list", actual));
    if (!area.HasMagic())
    {
        sink.line("wrong magic number! no data.");
        return;
    }
    sink.line("        (prio activity/counts checked every 500 ms)");
    sink.line("   ticks prio ________process______________     time");
    sink.line("              count pid        name");
    sink.line("-------------------------------------------------------------");
    const bool wrapped = area.highestSampleUsed >= TraceOSArea::SAMPLE_ENTRIES - 1;
    const uint32_t count = wrapped ? TraceOSArea::SAMPLE_ENTRIES : area.samplePosition + 1;
    // In a full ring the oldest sample lies right behind the newest: with the newest at index 7
    // reading starts at 8. A ring not yet full starts at 0.
    const uint32_t start = wrapped ? (area.samplePosition + 1) % TraceOSArea::SAMPLE_ENTRIES : 0;
    for (uint32_t step = 0; step < count; ++step)
    {
        const TraceOSArea::Sample& sample = area.samples[(start + step) % TraceOSArea::SAMPLE_ENTRIES];
        const bool last = step + 1 == count;
        // If the newest sample has exactly priority 30, a placeholder is printed instead of its
        // pid and name, and the list ends here.
        if (last && sample.priority == PRIORITY_LOW)
        {
            sink.line(TraceFormat("%10lu p%u %2lu xxxxxxxxxx <last-prio30/31-proc> %s", static_cast<unsigned long>(sample.ms),
                                  30u, 1ul, calendarText(calendarOfTick(area, sample.ms), false).c_str()));
            break;
        }
        const std::string calendar = calendarText(calendarOfTick(area, sample.ms), false);
        // One number holds two counts: the thousands are activity with unknown priority and the
        // remainder is the count of the process. A value of 3012 prints as 12 with "(+3
        // unknown_pri)".
        const unsigned long unknown = sample.count / 1000;
        if (unknown == 0)
            sink.line(TraceFormat("%10lu p%u %2lu 0x%08lx %-26s %s", static_cast<unsigned long>(sample.ms), sample.priority,
                                  static_cast<unsigned long>(sample.count % 1000),
                                  static_cast<unsigned long>(static_cast<uint32_t>(sample.pid)),
                                  processText(area, sample.pid).c_str(), calendar.c_str()));
        else
            sink.line(TraceFormat("%10lu p%u %2lu 0x%08lx %-26s (+%lu unknown_pri) %s", static_cast<unsigned long>(sample.ms),
                                  sample.priority, static_cast<unsigned long>(sample.count % 1000),
                                  static_cast<unsigned long>(static_cast<uint32_t>(sample.pid)),
                                  processText(area, sample.pid).c_str(), unknown, calendar.c_str()));
        // The newest sample has no successor. In a full ring the next index would lead back to the
        // oldest one.
        if (!last)
        {
            const TraceOSArea::Sample& next = area.samples[(start + step + 1) % TraceOSArea::SAMPLE_ENTRIES];
            // Gaps of at least two sampling steps are shown as time at p30. From 5000 to 7000 ms
            // the row says "4x".
            if (next.ms >= sample.ms + 1000)
            {
                // The blanks added here and the cut to ten characters keep "p30" in a fixed column
                // for any number of digits.
                std::string steps = std::to_string((next.ms - sample.ms) / SAMPLE_STEP_MS) + "x        ";
                sink.line(TraceFormat("+%sp30", steps.substr(0, 10).c_str()));
            }
        }
    }
    sink.line(TraceFormat("--------------\nlast time prio30/31 active: %10lu     %s    [debug vals: %lu (max_used_ind)]",
                          static_cast<unsigned long>(area.lastPriority30Time),
                          calendarText(calendarOfTick(area, area.lastPriority30Time), false).c_str(),
                          static_cast<unsigned long>(area.highestSampleUsed)));
    sink.line(sessionLine("end Active priorities list", actual));
}

void dumpProcesses(const TraceOSArea& area, bool actual, DumpSink& sink)
{
    sink.line(sessionLine("OS osproc table", actual));
    if (!area.HasMagic())
    {
        sink.line("wrong magic number! no data.");
        return;
    }
    sink.line(TraceFormat("ddddebugVal: %lu", static_cast<unsigned long>(static_cast<uint32_t>(TraceOS::GetDebugCounter()))));
    sink.line("   (schedule counts pro 500 ms)");
    sink.line("  i pid        name                       block count prio");
    sink.line("-----------------------------------------------------");
    for (uint32_t index = 0; index < area.processesInUse; ++index)
    {
        const TraceOSArea::Process& process = area.processes[index];
        // Free slots get a row too, so the index column is complete. Unlike priorityTag, a used
        // row prints the priority as stored, so an ended process shows it with ENDED_OFFSET
        // included and the word "killed" behind it.
        if (process.pid == 0)
            sink.line(TraceFormat("%3lu -- free --", static_cast<unsigned long>(index)));
        else
            sink.line(TraceFormat("%3lu 0x%08lX %-26s %d     %3lu %c%02u%s", static_cast<unsigned long>(index),
                                  static_cast<unsigned long>(static_cast<uint32_t>(process.pid)), process.name,
                                  process.blockIndex, static_cast<unsigned long>(process.activity), process.kind,
                                  static_cast<unsigned>(process.priority),
                                  process.priority >= TraceOSArea::ENDED_OFFSET ? " killed" : ""));
    }
    sink.line("---------------\n");
    blockTable(area, sink);
    sink.line("\n---------------");
    sink.line("OS killed pid table");
    sink.line(" i  entry-time               pid        prio name                 formerBindex");
    sink.line("--------------------------------------------------------------------------------");
    // Starts at killedPosition to follow the ring, but prints the real slot index, so the first
    // column can begin in the middle and wrap to 0.
    for (uint32_t step = 0; step < TraceOSArea::KILLED_ENTRIES; ++step)
    {
        const uint32_t index = (area.killedPosition + step) % TraceOSArea::KILLED_ENTRIES;
        const TraceOSArea::Killed& killed = area.killed[index];
        // Both fields must be zero for an unused slot. An entry with pid 0 but a kind is still
        // printed.
        if (killed.pid == 0 && killed.kind == 0)
            continue;
        // The index is checked before it is used on the block table. One outside the table gives
        // an empty block name, while the number itself is still shown after the colon.
        const char* blockName = killed.blockIndex < TraceOSArea::BLOCK_ENTRIES ? area.blocks[killed.blockIndex].name : "";
        sink.line(TraceFormat("%3lu %s 0x%08lX %c%02u %-23s %s", static_cast<unsigned long>(index),
                              calendarText(killed.entryTime, false).c_str(),
                              static_cast<unsigned long>(static_cast<uint32_t>(killed.pid)), killed.kind,
                              static_cast<unsigned>(killed.priority),
                              TraceFormat("%s:%u", killed.name, killed.blockIndex).c_str(), blockName));
    }
    sink.line("---------------");
    sink.line(TraceFormat("deletion state: %u\n", static_cast<unsigned>(area.deletionState)));
    sink.line("---------------");
}

// A missing or unreadable argument counts as 0 and selects the last session. Any other number
// selects the actual run.
bool showActualRun(StringTokenizer& arguments)
{
    unsigned value = 0;
    if (!arguments.GetUnsigned(0, value))
        value = 0;
    return value != 0;
}

// Names the dump that follows, with a "1" added for the actual run, as in "osstats1". It is sent
// directly and not through a DumpSink, so an earlier sink must be flushed first.
void title(const char* text, bool actual)
{
    if (!TraceForceStreamSuppressed())
        TRACE_FORCE_STREAM(text << (actual ? "1" : ""));
}

// Returns the shared area itself and not a copy, so changes made by a dump remain in it.
TraceOSArea& shownArea(bool actual)
{
    return actual ? TraceOSArea::Actual() : TraceOSArea::Last();
}

// Keeps the sampling processes out of the actual area while a dump reads it.
std::unique_lock<std::recursive_mutex> holdSampling(bool actual)
{
    // For the last session the lock owns no mutex and sampling goes on. The caller has to keep the
    // result in a variable, because a discarded lock would be released at once.
    return actual ? std::unique_lock<std::recursive_mutex>(TraceOSArea::SamplingLock())
                  : std::unique_lock<std::recursive_mutex>();
}

// Control runs from the argument to the area, the sampling lock, the title and the dump. The sink
// is declared after the lock, so it is destroyed first and its remaining lines go out while
// sampling is still held off. A wrong magic number is reported in the text only, and the result is
// still SUCCESS.
int GetOSTrace(StringTokenizer& arguments)
{
    const bool actual = showActualRun(arguments);
    const auto sampling = holdSampling(actual);
    title("oslog ", actual);
    DumpSink sink;
    dumpDebugLog(shownArea(actual), actual, sink);
    return TraceFunction::SUCCESS;
}

// Runs four dumps on one area under a single hold of the sampling lock, so the sample and process
// tables are not changed by sampling between them. The lock lasts through all pauses of the
// analysis.
int GetOSTraceOthers(StringTokenizer& arguments)
{
    const bool actual = showActualRun(arguments);
    TraceOSArea& area = shownArea(actual);
    const auto sampling = holdSampling(actual);
    title("osstats", actual);
    {
        // The braces end the life of the sink before the next title, otherwise its last lines
        // would appear below the wrong heading. The final sink needs none, as it ends with the
        // function.
        DumpSink sink;
        dumpStats(area, actual, sink);
    }
    title("ossig", actual);
    {
        DumpSink sink;
        dumpSignalCounters(area, actual, sink);
    }
    title("ospri", actual);
    {
        DumpSink sink;
        dumpPriorities(area, actual, sink);
    }
    title("osproc", actual);
    DumpSink sink;
    dumpProcesses(area, actual, sink);
    return TraceFunction::SUCCESS;
}

// Objects with static lifetime, each tying a handler to its help text. The text states the default
// of showActRun as 0, which showActualRun has to keep.
TraceFunction getOSTrace(&GetOSTrace, "OS_GetOSTrace( int showActRun=0 ) - get OSTrace 'oslog'");
TraceFunction getOSTraceOthers(&GetOSTraceOthers,
                               "OS_GetOSTraceOthers( int showActRun=0 ) - get other OSTraces like 'ospri', 'ossig', "
                               "'osstats' etc.");
} // namespace

// Sets the delay used after each 500 events in dumpStats. A dump already running picks it up at
// its next pause, and a pause already in progress is not shortened.
void TraceOS::SetAnalyzePause(uint32_t milliseconds)
{
    analyzePauseMs.store(milliseconds);
}
