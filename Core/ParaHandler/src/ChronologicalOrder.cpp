/*
 * Keeps a time table of instructions in one map keyed by time, with the home instruction stored
 * under the key INFINITE. When a significant time is reached, stumbledAt has assemble build a
 * TimePatternSig from clones of the stored instructions, and sendToOwner sends it; homeChanged
 * does the same with home in front and a sync signal attached. The map owns its instructions:
 * replacing, killing and clearing free them, and a pattern receives clones. Without a home no
 * pattern is built. InstructionChronologicalOrder sends a clone of the one instruction found
 * instead of a pattern.
 */
#include "ChronologicalOrder.h"

#include "SyncSignal.h"
#include "TimePatternSig.h"
#include "Trace.h"

#include <algorithm>

namespace
{
TraceScope chronologyScope("Chronology");

// INFINITE has two uses: it is the map key of the home instruction, and it is the answer for "no
// such time" from the first, last and next queries. Passing that answer on to tupleAtTime
// therefore yields home, if there is one.
constexpr uint32_t INFINITE = TimePatternSig::INFINITE;

TotabSignal* cloneOf(TotabSignal* instruction) { return static_cast<TotabSignal*>(instruction->clone()); }
}  // namespace

ChronologicalOrder::ChronologicalOrder(uint32_t samplingPoints) : samplingPoints(samplingPoints) {}

// Each instruction is cloned because both objects free their entries on destruction; sharing the
// pointers would free them twice.
ChronologicalOrder::ChronologicalOrder(const ChronologicalOrder& other)
    : samplingPoints(other.samplingPoints), distributeAtRunEnd(other.distributeAtRunEnd),
      mEnableChronologySig(other.mEnableChronologySig)
{
    for (const auto& [time, instruction] : other.pointsInTime)
        pointsInTime.emplace(time, cloneOf(instruction));
}

ChronologicalOrder::~ChronologicalOrder() { clear(); }

// The quote opened here is closed by the trace formats that begin with "%s'".
std::string ChronologicalOrder::head() const { return "ChronologicalOrder '" + name(); }

// Takes over the instruction. A different instruction already stored at that time is freed and
// replaced. Setting the very pointer that is stored returns at once, since freeing the old entry
// would free the new one as well.
void ChronologicalOrder::setPointInTime(uint32_t time, TotabSignal* instruction)
{
    TRACE_PRINTF(chronologyScope, 1, "%s' set point in time '%s' at %u", head().c_str(),
                 instruction->getInstruction().c_str(), time);
    TRACE_PRINTF(chronologyScope, 2, "____ PRE: first time=%u, last time=%u", firstPointInTime(), lastPointInTime());
    auto found = pointsInTime.find(time);
    if (found == pointsInTime.end())
        pointsInTime.emplace(time, instruction);
    else if (found->second == instruction)
        return;
    else
    {
        found->second->free();
        found->second = instruction;
    }
    TRACE_PRINTF(chronologyScope, 2, "____ inserted '%s'", instruction->getInstruction().c_str());
    TRACE_PRINTF(chronologyScope, 2, "____ POST: first time=%u, last time=%u", firstPointInTime(), lastPointInTime());
}

void ChronologicalOrder::setHome(TotabSignal* instruction)
{
    TRACE_PRINTF(chronologyScope, 1, "%s' set HOME", head().c_str());
    setPointInTime(INFINITE, instruction);
}

TotabSignal* ChronologicalOrder::getPointInTime(uint32_t time) const
{
    TRACE_PRINTF(chronologyScope, 2, "%s' get point in time = %u", head().c_str(), time);
    auto found = pointsInTime.find(time);
    if (found == pointsInTime.end())
        return nullptr;
    TRACE_PRINTF(chronologyScope, 2, "____ [%u] '%s'", time, found->second->getInstruction().c_str());
    return found->second;
}

TotabSignal* ChronologicalOrder::getHome() const
{
    TRACE_PRINTF(chronologyScope, 2, "%s' get HOME", head().c_str());
    return getPointInTime(INFINITE);
}

uint32_t ChronologicalOrder::firstPointInTime() const
{
    const uint32_t result = pointsInTime.empty() ? INFINITE : pointsInTime.begin()->first;
    TRACE_PRINTF(chronologyScope, 3, "%s' FIRST point in time= %u", head().c_str(), result);
    return result;
}

uint32_t ChronologicalOrder::lastPointInTime() const
{
    const uint32_t result = pointsInTime.empty() ? INFINITE : pointsInTime.rbegin()->first;
    TRACE_PRINTF(chronologyScope, 3, "%s' LAST point in time= %u", head().c_str(), result);
    return result;
}

// upper_bound looks strictly after the given time, so repeated calls walk through the map. With
// points at 0 and 500, 0 leads to 500, and 500 leads to INFINITE whether or not a home is stored.
uint32_t ChronologicalOrder::nextPointInTime(uint32_t time) const
{
    TRACE_PRINTF(chronologyScope, 3, "%s' next point in time= %u", head().c_str(), time);
    auto next = pointsInTime.upper_bound(time);
    return next == pointsInTime.end() ? INFINITE : next->first;
}

uint32_t ChronologicalOrder::totalSize() const
{
    const auto result = static_cast<uint32_t>(pointsInTime.size());
    TRACE_PRINTF(chronologyScope, 3, "%s' get (total) size = %u", head().c_str(), result);
    return result;
}

// A time without a point of its own yields the home tuple. If there is no home either, the
// instruction in the tuple is null, so a caller must make sure of a home first, as assemble does.
ChronologicalOrder::Tuple ChronologicalOrder::tupleAtTime(uint32_t time) const
{
    TRACE_PRINTF(chronologyScope, 3, "%s' tupe at time= %u", head().c_str(), time);
    auto found = pointsInTime.find(time);
    if (found == pointsInTime.end())
        found = pointsInTime.find(INFINITE);
    if (found == pointsInTime.end())
        return Tuple{INFINITE, nullptr};
    TRACE_PRINTF(chronologyScope, 3, "____ %s", found->second->getInstruction().c_str());
    return *found;
}

// Ignores a time without a point. INFINITE is accepted like any other key and removes home.
void ChronologicalOrder::killAt(uint32_t time)
{
    TRACE_PRINTF(chronologyScope, 1, "%s' kill at [%u]", head().c_str(), time);
    auto found = pointsInTime.find(time);
    if (found == pointsInTime.end())
        return;
    found->second->free();
    pointsInTime.erase(found);
    TRACE_PRINTF(chronologyScope, 2, "____ killed !");
}

void ChronologicalOrder::clear()
{
    for (auto& entry : pointsInTime)
        entry.second->free();
    pointsInTime.clear();
}

// Home is taken out of the map before clear() runs, because clear() frees whatever it finds there;
// afterwards the same pointer goes back in. With points at 0 and 500 plus home, the result is {0,
// 500} and only home stays stored.
std::set<uint32_t> ChronologicalOrder::clearKeepHome()
{
    TotabSignal* home = nullptr;
    if (auto found = pointsInTime.find(INFINITE); found != pointsInTime.end())
    {
        home = found->second;
        pointsInTime.erase(found);
    }
    std::set<uint32_t> times;
    for (const auto& entry : pointsInTime)
        times.insert(entry.first);
    clear();
    if (home != nullptr)
        pointsInTime.emplace(INFINITE, home);
    return times;
}

// Adds the times to the caller's set and returns how many were new. Home is no real time, so its
// key is erased before counting. With {0, 500} passed in and points at 500 and 900 plus home, the
// set ends with three times and the result is 1.
int ChronologicalOrder::listChronology(std::set<uint32_t>& times) const
{
    TRACE_PRINTF(chronologyScope, 1, "ChronologicalOrder list chronology for '%s'", name().c_str());
    TRACE_PRINTF(chronologyScope, 2, "____ time : from %u to %u", firstPointInTime(), lastPointInTime());
    const size_t before = times.size();
    for (const auto& entry : pointsInTime)
        times.insert(entry.first);
    times.erase(INFINITE);
    const int listed = static_cast<int>(times.size()) - static_cast<int>(before);
    TRACE_PRINTF(chronologyScope, 2, "____ listed = %d", listed);
    return listed;
}

std::string ChronologicalOrder::name() const
{
    return pointsInTime.empty() ? "empty :(" : pointsInTime.begin()->second->getMnemonic();
}

// Zero stands for "no home".
int32_t ChronologicalOrder::homeToken() const
{
    TotabSignal* home = getHome();
    return home == nullptr ? 0 : home->getToken();
}

void ChronologicalOrder::setEnableChronologySig(bool enable)
{
    TotabSignal* home = getHome();
    TRACE_PRINTF(chronologyScope, 1, "ChronologicalOrder '%s'set mEnableChronologySig=%d",
                 home == nullptr ? "" : home->getMnemonic(), enable ? 1 : 0);
    mEnableChronologySig = enable;
}

// Builds the pattern from count tuples plus a closing home, and returns null without a home. With
// count 3, points at 0 and 100 and time 100, the adds are 100, home, home and the closing home:
// four in all. The caller receives a new pattern filled with clones.
TimePatternSig* ChronologicalOrder::assemble(uint32_t time, uint32_t count, bool withLeadingHome) const
{
    TRACE_PRINTF(chronologyScope, 1, "ChronologicalOrder assemble : time=%u, count=%u%s", time, count,
                 withLeadingHome ? ", with leading home" : "");
    TotabSignal* home = getHome();
    if (home == nullptr)
        return nullptr;
    auto* pattern = new TimePatternSig(static_cast<int32_t>(count));
    pattern->setFlag(time == INFINITE ? 1 : 0);
    // A leading home uses up one of the count tuples, and the walk then restarts at the first
    // point whatever time was passed in. With count 3 and points at 0 and 100 the adds are home,
    // 0, 100, home. The test keeps a count of 0 from wrapping round to a huge unsigned number.
    if (time == INFINITE || withLeadingHome)
    {
        TRACE_PRINTF(chronologyScope, 2, "____ add HOME because %u == INFINITE, first time = %u, '%s', token = %d",
                     time, firstPointInTime(), home->getInstruction().c_str(), static_cast<int>(home->getToken()));
        pattern->add(INFINITE, cloneOf(home));
        time = firstPointInTime();
        count = count > 0 ? count - 1 : 0;
    }
    // Once the points run out, nextPointInTime keeps returning INFINITE and tupleAtTime keeps
    // returning home, so the remaining tuples are filled with home. The instruction cannot be null
    // here, because home was checked above.
    for (uint32_t i = 0; i < count; ++i)
    {
        const Tuple point = tupleAtTime(time);
        TRACE_PRINTF(chronologyScope, 2, "____ add '%s', token = %d", point.second->getInstruction().c_str(),
                     static_cast<int>(point.second->getToken()));
        pattern->add(point.first, cloneOf(point.second));
        time = nextPointInTime(time);
    }
    TRACE_PRINTF(chronologyScope, 2, "____ last, add home '%s'", home->getInstruction().c_str());
    pattern->add(INFINITE, cloneOf(home));
    return pattern;
}

// Accepts the null that assemble returns without a home. Size and owner are read before Send,
// after which the pattern is not touched again.
void ChronologicalOrder::sendToOwner(TimePatternSig* pattern)
{
    if (pattern == nullptr)
    {
        TRACE_PRINTF(chronologyScope, 1, "____ no HOME, no pattern to send");
        return;
    }
    TRACE_PRINTF(chronologyScope, 2, "____ number of tuples=%d (inclusive HOME-Value)", pattern->size());
    const int32_t owner = pattern->owner();
    TRACE_PRINTF(chronologyScope, 2, "____ send to=%x", static_cast<unsigned>(owner));
    pattern->Send(owner);
}

// Time 0 is let through even without a point there: the pattern then begins with home, followed by
// the first points. Any other time must match a stored point exactly, otherwise nothing is sent.
void ChronologicalOrder::stumbledAt(uint32_t time)
{
    TRACE_PRINTF(chronologyScope, 1, "%s' stumbled at time= %u", head().c_str(), time);
    if (time != 0 && pointsInTime.count(time) == 0)
    {
        TRACE_PRINTF(chronologyScope, 2, "____ nothing to do, because the time is not significant!");
        return;
    }
    TRACE_PRINTF(chronologyScope, 2, "____ assemble time pattern: with %u sampling points.", samplingPoints);
    sendToOwner(assemble(time, samplingPoints, false));
}

// The number of points between the two times is worked out for the trace alone; what is sent
// depends only on time.
void ChronologicalOrder::stumbledAt(uint32_t time, uint32_t atTime)
{
    TRACE_PRINTF(chronologyScope, 1, "%s' stumbled at time= %u, atTime=%u", head().c_str(), time, atTime);
    const uint32_t low = std::min(time, atTime);
    const uint32_t high = std::max(time, atTime);
    long distance = 0;
    if (low <= lastPointInTime() && high <= lastPointInTime())
        distance = std::distance(pointsInTime.lower_bound(low), pointsInTime.lower_bound(high));
    TRACE_PRINTF(chronologyScope, 2, ".... distance : %ld Points", distance);
    stumbledAt(time);
}

// The sync signal belongs to this method from the call on: it goes into the pattern, or is freed
// when a missing home means there is no pattern to carry it.
void ChronologicalOrder::homeChanged(uint32_t time, SyncSignal* sync)
{
    TRACE_PRINTF(chronologyScope, 1, "%s' home changed at time= %u, with SYNC=%p", head().c_str(), time,
                 static_cast<void*>(sync));
    TRACE_PRINTF(chronologyScope, 2, "ChronologicalOrder assemble for home changed : time=%u, count=%u", time,
                 samplingPoints);
    TimePatternSig* pattern = assemble(time, samplingPoints, true);
    if (pattern != nullptr)
        pattern->setSyncSignal(sync);
    else if (sync != nullptr)
        sync->free();
    sendToOwner(pattern);
}

// The stored instruction stays in the map for later runs; a clone goes to the addressee read from
// the original. There is no fallback to home here: a time without a point sends nothing.
void InstructionChronologicalOrder::stumbledAt(uint32_t time)
{
    TRACE_PRINTF(chronologyScope, 1, "InstructionChronologicalOrder '%s' stumbled at time= %u", name().c_str(), time);
    TotabSignal* instruction = getPointInTime(time);
    if (instruction == nullptr)
        return;
    TRACE_PRINTF(chronologyScope, 2, "____ %s", instruction->getInstruction().c_str());
    TotabSignal* copy = cloneOf(instruction);
    copy->Send(instruction->getAddressee());
}

// Only traces; this form sends no instruction.
void InstructionChronologicalOrder::stumbledAt(uint32_t time, uint32_t atTime)
{
    TRACE_PRINTF(chronologyScope, 1, "InstructionChronologicalOrder '%s' stumbled at time= %u, atTime=%u",
                 name().c_str(), time, atTime);
}
