#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "RawDataInfo.h"
#include "RawDataPoint.h"

class RawDataManagerProcess;
class RawDataRunManager;
class RawDataTimeStamp;
class TraceScope;

// The raw-data manager's object for one registered source: its description, its latest accepted point,
// whether it is visible and whether its points are stored. Two kinds do the work on points and runs:
// RawDataSourceRunData and RawDataSourceAdditionalData (Create chooses). The manager owns it; it is
// called on the manager's thread only.
class RawDataSource
{
public:
    // A RawDataSourceAdditionalData when the description asks for additional data, else a
    // RawDataSourceRunData.
    static std::unique_ptr<RawDataSource> Create(bool scan, RawDataManagerProcess& manager,
                                                 RawDataRunManager& runManager,
                                                 std::unique_ptr<RawDataInfo> description);

    RawDataSource(const RawDataSource&) = delete;
    RawDataSource& operator=(const RawDataSource&) = delete;
    virtual ~RawDataSource();

    // A new description of the source replaces the old one.
    virtual void setInfo(std::unique_ptr<RawDataInfo> description) = 0;
    // Takes a point of the source; accepted tells whether it was kept. Answers a point that the caller
    // deletes, or none.
    virtual std::unique_ptr<RawDataPoint> processData(std::unique_ptr<RawDataPoint> point, bool& accepted) = 0;
    // The manager reports that the run of the stamp has stopped at the stamp's ticks.
    virtual void runStopped(const RawDataTimeStamp& stamp) = 0;
    // The source has finished the data of the run.
    virtual void endRun(uint32_t runId) = 0;
    virtual void enableStoring() = 0;
    virtual void disableStoring() = 0;
    virtual void tick() = 0;

    // Tells the run manager whether the source is visible.
    void ReportVisibility(bool isVisible);
    // Switches the visibility: refused (false) for a source that is visible from the start and for a
    // storing source that is to be hidden. A change is told to the stop-source receiver.
    bool SetVisible(bool isVisible);

    // The latest accepted point, none before the first.
    RawDataPoint* GetLastPoint() const { return lastPoint; }
    RawDataInfo& GetInfo() const { return *description; }
    const std::string& GetName() const { return description->GetName(); }
    uint16_t GetSourceNumber() const { return description->GetSourceNumber(); }
    const Rational& GetInterval() const { return description->GetInterval(); }
    std::string GetUnitText() const { return description->GetUnitText(); }
    bool IsStoring() const { return storing; }
    bool IsVisible() const { return visible; }
    bool IsScan() const { return scan; }
    bool IsEquidistant() const { return description->IsEquidistant(); }
    int32_t GetStopSourceReceiver() const { return stopSourceReceiver; }
    // Prints the description.
    void Print(std::ostream& out) const;

protected:
    RawDataSource(bool scan, RawDataManagerProcess& manager, RawDataRunManager& runManager,
                  std::unique_ptr<RawDataInfo> description);

    // Whether the point may follow the last seen ticks: later for an equidistant source, not earlier for
    // any other, and never for an invisible source. An ignored point is traced on the scope.
    bool Accepts(const RawDataPoint& point, int64_t lastSeenTime, const TraceScope& scope) const;
    // The new point is the latest; the manager hears of the source's first point.
    void SetLastPoint(RawDataPoint* point);
    // Reports "data of already stopped run" for a point of a run the source has ended.
    static void CheckRunNotEnded(uint32_t runId, uint32_t lastEndedRun);
    // The run manager hears that the source has ended the run.
    void ReportRunEnded(uint32_t runId);
    // Storing on, unless the source is invisible.
    void SwitchStoringOn();
    // The new description takes the old one's name unless it was renamed, and becomes the current one.
    // Answers the old description when the source owned it (none when something else owns it).
    std::unique_ptr<RawDataInfo> ReplaceDescription(std::unique_ptr<RawDataInfo> newDescription);
    // Hands the ownership of the current description to the caller; it stays the current one.
    std::unique_ptr<RawDataInfo> TakeDescriptionOwnership() { return std::move(ownedDescription); }

    bool scan;
    bool storing = false;
    bool visible;
    RawDataInfo* description;
    RawDataManagerProcess& manager;
    RawDataRunManager& runManager;
    int32_t stopSourceReceiver = -1;

private:
    // The current description while the source owns it (not while a history entry does).
    std::unique_ptr<RawDataInfo> ownedDescription;
    // Owned by the kind of source that keeps it.
    RawDataPoint* lastPoint = nullptr;
};
