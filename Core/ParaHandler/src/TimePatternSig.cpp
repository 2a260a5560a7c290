/*
 * Carries a sequence of timed instructions in one signal. Tuple 0 is the signal itself: the first
 * add copies its instruction into the base class, and later adds keep the pointers given. Hence
 * the loops that free, hand over or serialize the instructions start at 1 or skip index 0, as they
 * would otherwise come back to this object. next walks the tuples with readCursor, which travels
 * in the serialized form.
 */
#include "TimePatternSig.h"

#include "RunTimer.h"
#include "SignalType.h"
#include "Trace.h"

#include <cstdio>

TYPED_OBJECT_DEFINE(TimePatternSig, TotabSignal, SignalType::KIND_SIGNAL, TimePatternSig::CLASS_ID, "TimePatternSig",
                    &newTypedObject<TimePatternSig>)

static_assert(TimePatternSig::INFINITE == RunTimer::INFINITE, "one time for the HOME tuple and the run timer");

namespace
{
TraceScope timePatternScope("TimePatternSig");
}  // namespace

TimePatternSig::TimePatternSig() = default;

TimePatternSig::TimePatternSig(int32_t maxTuples) : maxTuples(maxTuples) {}

TimePatternSig::~TimePatternSig()
{
    for (size_t i = 1; i < tuples.size(); ++i)
        tuples[i].instruction->free();
}

void TimePatternSig::setOwner(int32_t newOwner, int32_t queuePid)
{
    for (size_t i = 1; i < tuples.size(); ++i)
        tuples[i].instruction->setOwner(newOwner, queuePid);
    TotabSignal::setOwner(newOwner, queuePid);
}

// Order: base data, cursor, count, then per tuple the time and, from the second on, the
// instruction. Reading and writing must keep to the same order.
void TimePatternSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    TotabSignal::SerializeData(mode, cursor, remaining);
    serializeI32(readCursor, mode, cursor, remaining);
    uint32_t count = static_cast<uint32_t>(tuples.size());
    serializeU32(count, mode, cursor, remaining);
    if (mode == MODE_READ)
    {
        // A tuple takes more than one byte, so a count above the bytes left cannot be true; the
        // old tuples stay in that case.
        if (failed(cursor) || count > remaining)
            return;
        for (size_t i = 1; i < tuples.size(); ++i)
            tuples[i].instruction->free();
        tuples.clear();
        for (uint32_t i = 0; i < count && !failed(cursor); ++i)
        {
            uint32_t time = 0;
            serializeU32(time, mode, cursor, remaining);
            TotabSignal* instruction = this;
            if (i > 0)
            {
                instruction = new TotabSignal();
                instruction->SerializeData(mode, cursor, remaining);
            }
            // Stored even if its data failed to read, so that the destructor frees the new
            // instruction.
            tuples.push_back(Tuple{time, instruction});
        }
        return;
    }
    for (size_t i = 0; i < tuples.size(); ++i)
    {
        serializeU32(tuples[i].time, mode, cursor, remaining);
        if (i > 0)
            tuples[i].instruction->SerializeData(mode, cursor, remaining);
    }
}

// Takes over the instruction in both cases: the first is freed once its data is copied, later ones
// are kept until the pattern frees them. The caller must not free it.
void TimePatternSig::add(uint32_t time, TotabSignal* instruction)
{
    TRACE_PRINTF(timePatternScope, 1, "TimePatternSig add=%u, '%s'", time, instruction->getInstruction().c_str());
    if (!tuples.empty())
    {
        TRACE_PRINTF(timePatternScope, 1, ".... add : '%s', tok=%d", instruction->getMnemonic(),
                     static_cast<int>(instruction->getToken()));
        tuples.push_back(Tuple{time, instruction});
        return;
    }
    TRACE_PRINTF(timePatternScope, 1, ".... fill the base class : '%s', tok=%d", instruction->getMnemonic(),
                 static_cast<int>(instruction->getToken()));
    setToken(instruction->getToken());
    setMnemonic(instruction->getMnemonic());
    // The "%s" keeps a percent sign in the text from being read as a format.
    setInstruction("%s", instruction->getInstruction().c_str());
    copyArgList(*instruction);
    if (instruction->isFromCommandUnit())
        setOriginCommandUnit();
    else if (instruction->isFromAnalysis())
        setOriginAnalysis();
    else
        setOriginInternal();
    setCuId(instruction->getCuId());
    // Taken out of the instruction before the free below, so that it moves to this signal.
    setSyncSignal(instruction->takeSyncSignalIfAny());
    instruction->free();
    tuples.push_back(Tuple{time, this});
}

int32_t TimePatternSig::size() const
{
    TRACE_PRINTF(timePatternScope, 2, "TimePatternSig size=%d, max tuples=%d", static_cast<int>(tuples.size()),
                 static_cast<int>(maxTuples));
    return static_cast<int32_t>(tuples.size());
}

const TimePatternSig::Tuple& TimePatternSig::tuple(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= tuples.size())
        return tuples.back();
    return tuples[static_cast<size_t>(index)];
}

// Times are in hundredths of a second: 250 gives 2.5, and INFINITE gives -1.
double TimePatternSig::seconds(const Tuple& tuple)
{
    return tuple.time == INFINITE ? -1.0 : tuple.time / 100.0;
}

// After the last tuple the cursor rests at size() and tuple() gives the last one again: with two
// tuples the third call repeats the second.
const TimePatternSig::Tuple& TimePatternSig::next()
{
    const Tuple& current = tuple(readCursor);
    if (readCursor < size())
        ++readCursor;
    return current;
}

int32_t TimePatternSig::owner() const
{
    const int32_t addressee = last().instruction->getAddressee();
    TRACE_PRINTF(timePatternScope, 1, "TimePatternSig the owner is - %x", static_cast<unsigned>(addressee));
    return addressee;
}

std::string TimePatternSig::text() const
{
    std::string result = "TimePattern : size " + std::to_string(tuples.size()) + "\n";
    for (const Tuple& each : tuples)
    {
        // Whole hundredths, so that no locale puts a comma into the seconds.
        char head[32];
        // A time of 1205 becomes "@12.05"; INFINITE prints as -1.00, in line with seconds().
        if (each.time == INFINITE)
            std::snprintf(head, sizeof head, "@-1.00 sec - ");
        else
            std::snprintf(head, sizeof head, "@%u.%02u sec - ", static_cast<unsigned>(each.time / 100),
                          static_cast<unsigned>(each.time % 100));
        std::string answer;
        each.instruction->appendReplyText(answer);
        result += head + answer + "\n";
    }
    return result;
}
