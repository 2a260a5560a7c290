#pragma once

#include <cstdint>
#include <string>

#include "TypedObject.h"

// The dead volume of one external trigger source, by the source's name, in a list's persistent table:
// its kind, the volume in microlitres and when it was last used (calendar seconds), by which the table
// drops the least recently used record when it is full. Used on the thread of its device's process.
class FractionCollectionExternalTriggerSourcesDeadVolume : public TypedObject
{
    TYPED_OBJECT(FractionCollectionExternalTriggerSourcesDeadVolume)

public:
    FractionCollectionExternalTriggerSourcesDeadVolume(int32_t kind, const std::string& name, double deadVolume);

    // The volume; the record counts as used now.
    void setValue(double value);
    // The record counts as used now.
    void touch();
    // "    server: <name> deadVol: <volume, 3 decimals>ul lastAccess <seconds>\n".
    std::string toString() const;

    int32_t getKind() const { return kind; }
    const std::string& getName() const { return name; }
    double getDeadVolume() const { return deadVolume; }
    int32_t getLastAccess() const { return lastAccess; }

private:
    int32_t kind;
    std::string name;
    double deadVolume;
    int32_t lastAccess;
};
