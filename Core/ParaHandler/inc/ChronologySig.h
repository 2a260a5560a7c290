#pragma once

#include <map>

#include "SigBase.h"

class ChronologicalOrder;
class TotabSignal;

// The whole chronology of one parameter for its owner: times in seconds (INFINITE reads 42949672.0, the
// HOME) with a copy of each instruction. When the first point lies after 0 the HOME is put at 0.0 too.
// Held by one process at a time; it owns its instructions.
class ChronologySig : public SigBase
{
    TYPED_OBJECT(ChronologySig)

public:
    using Points = std::map<double, TotabSignal*>;

    explicit ChronologySig(const ChronologicalOrder& chronology);
    ~ChronologySig() override;
    ChronologySig(const ChronologySig&) = delete;
    ChronologySig& operator=(const ChronologySig&) = delete;

    // Stores a copy of instruction at seconds, replacing one there.
    void addPoint(double seconds, TotabSignal* instruction);
    // The instruction of the greatest time: the HOME. Not for an empty chronology.
    TotabSignal* home() const;
    int32_t homeToken() const;
    // Copies of the entries that bracket seconds: the greatest at or before it and the first after it.
    // The caller owns the map and its instructions.
    Points* pointsAround(double seconds) const;
    bool isHomeOnly() const { return chronology.size() < 3 && homePrepended != 0; }
    bool isHomePrepended() const { return homePrepended != 0; }
    const Points& points() const { return chronology; }
    // Sends the signal to the receiver of the HOME instruction.
    void sendToOwner();

private:
    Points chronology;
    uint8_t homePrepended = 0;
};
