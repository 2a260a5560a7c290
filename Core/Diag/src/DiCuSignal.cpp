/*
 * Carries a list of buffer names and, one at a time, the content of each buffer. nextName selects
 * the buffer, and once its entries are loaded they leave as pages through fillPage or as text
 * through writeToFile. Both start with the same kind of header and run through the entries from
 * back to front.
 */
#include "DiCuSignal.h"

#include "DiagConfigSignal.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "SignalType.h"
#include "Trace.h"
#include "TraceScope.h"

#include <algorithm>
#include <cstring>

TYPED_OBJECT_DEFINE(DiCuSignal, SigBase, SignalType::KIND_SIGNAL, "DiCuSignal")

namespace
{
TraceScope signalTrace("DiCuSigTrace");

constexpr int32_t LAST_PAGE_NUMBER = 9999;
constexpr size_t STATUS_POSITION = 2;

std::vector<std::string> splitNames(const std::string& text)
{
    // Runs of blanks and commas count as one separator, so "A, B,,C" gives A, B and C, and a text
    // of separators alone gives no name.
    std::vector<std::string> names;
    size_t start = text.find_first_not_of(" ,");
    while (start != std::string::npos)
    {
        const size_t end = text.find_first_of(" ,", start);
        names.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? end : text.find_first_not_of(" ,", end);
    }
    return names;
}
}  // namespace

DiCuSignal::DiCuSignal(const std::string& names, int32_t controllerId, const std::string& terminator,
                       int32_t returnPid)
    : controllerId(controllerId), terminator(terminator.substr(0, 3)), names(splitNames(names)), returnPid(returnPid)
{
}

DiCuSignal::DiCuSignal(const std::string& names, int32_t returnPid) : DiCuSignal(names, 0, {}, returnPid) {}

DiCuSignal::DiCuSignal() = default;

DiCuSignal::~DiCuSignal() = default;

bool DiCuSignal::nextName(std::string& name)
{
    if (isLastName())
        return false;
    currentName = names[static_cast<size_t>(nextIndex++)];
    // Asked after the index has moved on, so for "A,B" the status is 'E' with A and 'X' with B,
    // the last.
    status = isLastName() ? 'X' : 'E';
    name = currentName;
    return true;
}

// The marker stands right after "DI", at STATUS_POSITION, where fillPage later overwrites it.
std::string DiCuSignal::header(char marker, int32_t page, const char* end) const
{
    const auto seconds = static_cast<uint32_t>(OSUtil::GetTime());
    return TraceFormat("DI%c%04d %s, %lu, %lu, %d, %d, %d, %s%s", marker, static_cast<int>(page), currentName.c_str(),
                       static_cast<unsigned long>(seconds), static_cast<unsigned long>(info.lastEntryTime),
                       static_cast<int>(info.axisLength), static_cast<int>(static_cast<int32_t>(info.axisReference)),
                       static_cast<int>(info.axisFlag), info.infoText.c_str(), end);
}

bool DiCuSignal::fillPage(char* page, uint16_t size, uint16_t& length)
{
    // Counter 0 marks a newly loaded buffer. Its first page is numbered 1, or 0 when there are no
    // entries.
    if (pageCounter == 0)
    {
        pagePosition = 0;
        pageCounter = entries.empty() ? 0 : 1;
    }
    const std::string head = header(' ', pageCounter, terminator.c_str());
    size_t used = std::min<size_t>(head.size(), size);
    std::memcpy(page, head.data(), used);
    // Wraps to 1 and not to 0, which would restart the buffer from its first entry.
    pageCounter = pageCounter > LAST_PAGE_NUMBER ? 1 : pageCounter + 1;
    bool first = true;
    while (pagePosition < entries.size())
    {
        const std::string& entry = entries[entries.size() - 1 - pagePosition];
        const size_t space = size - used;
        size_t taken = entry.size();
        // One byte of the page always stays free. With 984 bytes left and a terminator of 2, a
        // line of 981 fits; one of 982 moves to the next page or, if it is the first here, is cut
        // to 981.
        if (taken + terminator.size() >= space)
        {
            if (!first)
                break;
            // A line longer than a whole page after the header is cut to what the page holds, so that the
            // listing goes on past it.
            taken = space > terminator.size() + 1 ? space - terminator.size() - 1 : 0;
        }
        std::memcpy(page + used, entry.data(), taken);
        used += taken;
        const size_t ending = std::min(terminator.size(), size - used);
        std::memcpy(page + used, terminator.data(), ending);
        used += ending;
        ++pagePosition;
        first = false;
    }
    length = static_cast<uint16_t>(used);
    // The position is kept, so the next call continues with the first entry not yet sent.
    if (pagePosition < entries.size())
        return false;
    // Only the last page carries the status; the earlier ones keep the blank, which tells the
    // reader that more follows.
    if (used > STATUS_POSITION)
        page[STATUS_POSITION] = status;
    pageCounter = 0;
    return true;
}

void DiCuSignal::writeToFile(FILE* file)
{
    const std::string head = header(status, entries.empty() ? 0 : 1, "\n");
    std::fwrite(head.data(), 1, head.size(), file);
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    {
        std::fwrite(entry->data(), 1, entry->size(), file);
        std::fputc('\n', file);
    }
}

// Mirrors writeToFile and must change with it: each entry counts its length plus the line end, so
// entries of 10 and 5 characters add 17 bytes to the header.
uint64_t DiCuSignal::fileBytes() const
{
    uint64_t bytes = header(status, entries.empty() ? 0 : 1, "\n").size();
    for (const std::string& entry : entries)
        bytes += entry.size() + 1;
    return bytes;
}

void DiCuSignal::traceEntries() const
{
    TRACE_PRINTF(signalTrace, 1, "%s", "");
    TRACE_PRINTF(signalTrace, 1, "*** %s", currentName.c_str());
    // Spares the loop over all entries when its output is masked out.
    if ((signalTrace.getMask() & TraceScope::BLOCK) == 0)
        return;
    for (const std::string& entry : entries)
        if (!entry.empty())
            TRACE_PRINTF(signalTrace, 1, "%s", entry.c_str());
}

// Gives the signal away on both paths, so the caller must not use it afterwards.
void DiCuSignal::sendToReturnPid()
{
    if (returnPid == -1)
    {
        free();
        return;
    }
    Send(returnPid);
}

void DiCuSignal::setDestination(SignalHandle<DiagConfigSignal> file)
{
    destination = std::move(file);
}

// Hands over ownership: the signal holds no destination after this.
SignalHandle<DiagConfigSignal> DiCuSignal::takeDestination()
{
    return std::move(destination);
}
