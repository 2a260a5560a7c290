#pragma once

#include "CAVariant.h"

#include <map>
#include <string>

class CADataFile;

// One persistent setting: a key inside a group, a default value and one current value per core (the
// core being the block directory of the caller). Entries are static objects that register with the
// registry when they are made and live for the whole run; the registry only points to them.
//
// Read a setting with Get; change it only through a CARegUpdateJob, which applies the value at once and
// has the group's file written afterwards. Any thread may read an entry; its values change only through
// update jobs and loads, under the registry lock.
class CARegEntry
{
public:
    // Copies the three and registers with the registry.
    CARegEntry(const CAVariant& defaultValue, const char* group, const char* key);
    virtual ~CARegEntry() = default;
    CARegEntry(const CARegEntry&) = delete;
    CARegEntry& operator=(const CARegEntry&) = delete;

    // Called when loading found no stored value for the entry; does nothing here.
    virtual void OnMissingValue(CADataFile& file);

    // The value of the calling core (a copy, taken under the registry lock).
    CAVariant Get() const;
    // The value stored for the core, else the default; under the registry lock.
    CAVariant GetForCore(const std::string& core) const;
    // Stores the value for the core (no file work); under the registry lock.
    void SetForCore(const CAVariant& value, const std::string& core);
    // The value for the core from the open data file, else the default, stored under the registry lock
    // (the file itself is read without it). True when the value came from the file, false when the
    // entry took its default.
    bool LoadFromFile(CADataFile& file, const std::string& core);
    // The entry's element with the value in its attribute "p" (nothing while the file is not valid).
    void WriteToFile(CADataFile& file, const CAVariant& value) const;
    // One record per core that has a value, in core-name order; under the registry lock.
    std::string Text() const;

    const std::string& GetKey() const { return key; }
    const std::string& GetGroup() const { return group; }
    // Fixed at construction; read without the lock.
    const CAVariant& GetDefault() const { return defaultValue; }

private:
    std::string key;
    std::string group;
    const CAVariant defaultValue;
    std::map<std::string, CAVariant> values;
};
