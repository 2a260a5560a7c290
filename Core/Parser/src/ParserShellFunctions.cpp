// The Parser's debug-shell functions: listings of the command, range and occupy tables of the calling
// block's Parser, and the CPU-time waster.
#include "CmdTable.h"
#include "DebugWasteTimeProcess.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OccupyTable.h"
#include "Parser.h"
#include "RangeTable.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <string>

namespace
{
// Lines shown before each pause of a listing.
constexpr unsigned LINES_PER_PAUSE = 50;
constexpr uint32_t PAUSE_MS = 100;

// Argument i as a quoted string, or as it stands when it is not quoted; empty when there is none.
std::string argumentAt(const StringTokenizer& arguments, unsigned i)
{
    std::string text;
    if (i >= arguments.Count())
        return text;
    if (!arguments.GetQuoted(i, text))
        text = arguments.At(i);
    return text;
}

// Writes every shown line as a forced trace line, pausing after every 50th line of the text.
template <class Shown>
void writeLines(const std::string& text, Shown shown)
{
    size_t begin = 0;
    unsigned number = 0;
    while (begin < text.size())
    {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        ++number;
        if (!shown(line))
            continue;
        TRACE_FORCE_STREAM(line);
        if (number % LINES_PER_PAUSE == 0)
            OSUtil::Delay(PAUSE_MS);
    }
}

int listCommandTable(StringTokenizer& arguments)
{
    const CmdTable* table = Parser::getCommandTable();
    if (table == nullptr)
        return TraceFunction::SUCCESS;
    const std::string prefix = argumentAt(arguments, 0);
    const bool showHidden = arguments.Count() >= 2 && argumentAt(arguments, 1) == "~";
    writeLines(table->listing(), [&](const std::string& line) {
        return (prefix.empty() || line.compare(0, prefix.size(), prefix) == 0) &&
               (showHidden || line.find('~') == std::string::npos);
    });
    return TraceFunction::SUCCESS;
}

int listRangeTable(StringTokenizer&)
{
    if (const RangeTable* table = Parser::getRangeTable())
        writeLines(table->dump(), [](const std::string&) { return true; });
    return TraceFunction::SUCCESS;
}

int listOccupyTable(StringTokenizer&)
{
    if (const OccupyTable* table = Parser::getOccupyTable())
        table->dump();
    return TraceFunction::SUCCESS;
}

int wasteTime(StringTokenizer& arguments)
{
    unsigned priority = 0;
    unsigned msecs = 0;
    if (!arguments.GetUnsigned(0, priority) || !arguments.GetUnsigned(1, msecs))
        return TraceFunction::PARAMETER_ERROR;
    if (priority >= 32)
    {
        TRACE_FORCE_STREAM("OS_WasteTime: priority must be <=31");
        return TraceFunction::SUCCESS;
    }
    TRACE_FORCE_STREAM("start DebugWasteTimeProcess");
    DebugWasteTimeProcess process(static_cast<uint8_t>(priority), msecs);
    process.Start();
    OSUtil::Delay(msecs + 1);
    while (!process.isDone())
        OSUtil::Delay(1);
    (void)OSUtil::KillProcess(process.GetPid(), OSUtil::WAIT_INFINITE);  // another process: never false
    TRACE_FORCE_STREAM("terminated DebugWasteTimeProcess");
    return TraceFunction::SUCCESS;
}

const TraceFunction commandTableFunction(&listCommandTable, "Parser_CommandTable( [string:keywordPrefix] )");
const TraceFunction rangeTableFunction(&listRangeTable, "Parser_RangeTable()");
const TraceFunction occupyTableFunction(&listOccupyTable, "Parser_OccupyTable()    -   list occupy-table and -classes");
const TraceFunction wasteTimeFunction(&wasteTime, "OS_WasteTime(prio, msecs) - wastes msecs CPU-time on priority prio");
}  // namespace
