/*
 * Carries a copy of a ChronologicalOrder with its times divided by 100 into seconds, so 250
 * becomes 2.5. The signal owns clones of the instructions and frees them itself. The entry with
 * the largest time serves as home, so home(), homeToken() and sendToOwner() need at least one
 * entry.
 */
#include "ChronologySig.h"

#include "ChronologicalOrder.h"
#include "SignalType.h"
#include "TotabSignal.h"

TYPED_OBJECT_DEFINE(ChronologySig, SigBase, SignalType::KIND_SIGNAL, "ChronologySig")

namespace
{
TotabSignal* cloneOf(TotabSignal* instruction) { return static_cast<TotabSignal*>(instruction->clone()); }
}  // namespace

ChronologySig::ChronologySig(const ChronologicalOrder& from)
{
    for (const auto& [time, instruction] : from.entries())
        chronology.emplace(time / 100.0, cloneOf(instruction));
    // If no point lies at 0, home is entered there, so that a lookup from 0 on finds a point at or
    // before it.
    if (!chronology.empty() && chronology.begin()->first > 0.0)
    {
        addPoint(0.0, home());
        homePrepended = 1;
    }
}

ChronologySig::~ChronologySig()
{
    for (auto& entry : chronology)
        entry.second->free();
}

// The clone is made before the old entry is freed, so the instruction passed in may be the very
// one being replaced.
void ChronologySig::addPoint(double seconds, TotabSignal* instruction)
{
    TotabSignal* copy = cloneOf(instruction);
    auto [where, inserted] = chronology.emplace(seconds, copy);
    if (!inserted)
    {
        where->second->free();
        where->second = copy;
    }
}

TotabSignal* ChronologySig::home() const { return chronology.rbegin()->second; }

int32_t ChronologySig::homeToken() const { return home()->getToken(); }

// The caller owns the returned map and the clones in it. With points at 0, 2.5 and 5, asking for
// 2.5 or for 3 gives 2.5 and 5; beyond the last point only that one is returned.
ChronologySig::Points* ChronologySig::pointsAround(double seconds) const
{
    auto* around = new Points();
    auto after = chronology.upper_bound(seconds);
    if (after != chronology.begin())
    {
        auto atOrBefore = std::prev(after);
        around->emplace(atOrBefore->first, cloneOf(atOrBefore->second));
    }
    if (after != chronology.end())
        around->emplace(after->first, cloneOf(after->second));
    return around;
}

void ChronologySig::sendToOwner() { Send(home()->getAddressee()); }
