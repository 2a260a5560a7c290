#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "RawDataVariantInfo.h"

class CAVariant;
class RawDataTimeStamp;

// Publishes a process's variant values as a raw-data source: it announces the source to the manager
// at construction, sends a new description whenever the layout of the values changes, and sends each
// value as a point, through the raw-data timer unless it comes with a stamp of its own. Used on the
// thread of the process that owns it.
class RawDataVariantSource
{
public:
    // stopSourceReceiver -1: the source is visible from the start; any other pid starts it invisible
    // and is told when the manager switches it.
    RawDataVariantSource(uint16_t source, const std::string& name, int32_t timerPid, int32_t managerPid,
                         Rational timeBase, int32_t stopSourceReceiver);

    // A point of the value; with a stamp the point gets a copy and goes straight to the manager.
    void SendPoint(const CAVariant& value, std::unique_ptr<RawDataTimeStamp> stamp);
    // The source has finished the data of run value.
    void SendEnd(int32_t value);

    bool StartedInvisible() const { return startedInvisible; }

private:
    uint16_t sourceNumber;
    int32_t timerPid;
    int32_t managerPid;
    bool startedInvisible = false;
    // Unnamed, kept to see when the layout of the values changes.
    RawDataVariantInfo reference;
};
