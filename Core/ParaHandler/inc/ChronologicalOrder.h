#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

class SyncSignal;
class TimePatternSig;
class TotabSignal;

// The points in time of one parameter (or one timed command) of the time table, in ascending order, each
// with the instruction that takes effect then; a parameter's HOME instruction stands at INFINITE. When a
// point is reached the chronology sends the owner a time pattern of the current and coming points with the
// HOME value. Used only by the time-table process; it owns every stored instruction.
class ChronologicalOrder
{
public:
    using Tuple = std::pair<uint32_t, TotabSignal*>;

    explicit ChronologicalOrder(uint32_t samplingPoints);
    ChronologicalOrder(const ChronologicalOrder& other);
    ChronologicalOrder& operator=(const ChronologicalOrder&) = delete;
    virtual ~ChronologicalOrder();

    // A point is reached: the owner gets a pattern of samplingPoints points and the HOME. At time 0 (the
    // run's start) always, otherwise only when a point stands at exactly that time.
    virtual void stumbledAt(uint32_t time);
    // A point was inserted at atTime while the run is at time.
    virtual void stumbledAt(uint32_t time, uint32_t atTime);
    // The HOME value changed: the owner gets a pattern that leads with the HOME, carrying sync.
    virtual void homeChanged(uint32_t time, SyncSignal* sync);

    // Takes instruction; one at a time replaces (and deletes) the one there.
    void setPointInTime(uint32_t time, TotabSignal* instruction);
    void setHome(TotabSignal* instruction);
    // The instruction at exactly that time, or null; the chronology keeps it.
    TotabSignal* getPointInTime(uint32_t time) const;
    TotabSignal* getHome() const;
    // INFINITE when there is no such point.
    uint32_t firstPointInTime() const;
    uint32_t lastPointInTime() const;
    uint32_t nextPointInTime(uint32_t time) const;
    uint32_t totalSize() const;
    // The entry at exactly time, else the HOME entry ({INFINITE, null} without a HOME).
    Tuple tupleAtTime(uint32_t time) const;
    void killAt(uint32_t time);
    void clear();
    // Deletes every entry but the HOME and answers their times.
    std::set<uint32_t> clearKeepHome();
    // Adds every time but INFINITE to times; answers by how much the set grew.
    int listChronology(std::set<uint32_t>& times) const;
    // The mnemonic of the earliest entry, "empty :(" without one.
    std::string name() const;
    int32_t homeToken() const;

    void setEnableChronologySig(bool enable);
    bool isChronologySigEnabled() const { return mEnableChronologySig; }
    void setDistributeAtRunEnd(bool distribute) { distributeAtRunEnd = distribute; }
    bool distributesAtRunEnd() const { return distributeAtRunEnd; }

    // A new pattern of count + 1 tuples from time on, closed by the HOME; with a leading HOME (or at
    // INFINITE) the HOME comes first and the points from the first one on. The caller owns it; null for a
    // chronology without a HOME, which has nothing to fall back on between its points.
    TimePatternSig* assemble(uint32_t time, uint32_t count, bool withLeadingHome) const;

    const std::map<uint32_t, TotabSignal*>& entries() const { return pointsInTime; }

protected:
    // "ChronologicalOrder '" and the name: the head of most trace lines.
    std::string head() const;
    static void sendToOwner(TimePatternSig* pattern);

private:
    std::map<uint32_t, TotabSignal*> pointsInTime;
    uint32_t samplingPoints;
    bool distributeAtRunEnd = true;
    bool mEnableChronologySig = false;
};

// The chronology of a timed command: at a point it sends a copy of the command itself.
class InstructionChronologicalOrder : public ChronologicalOrder
{
public:
    using ChronologicalOrder::ChronologicalOrder;

    void stumbledAt(uint32_t time) override;
    void stumbledAt(uint32_t time, uint32_t atTime) override;
};
