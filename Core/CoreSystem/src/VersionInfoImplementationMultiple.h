#pragma once

#include "BlockMap/BlockMap.h"
#include "DynamicEntryStore.h"
#include "VersionInfoImplementationLocal.h"

#include <cstdint>
#include <mutex>
#include <string>

// The version information of a static core that hosts further cores of this program. It answers the
// program's own values like the local implementation and keeps, for each announced core, its name and
// its type; the types of the cores persist in the dynamic entries ("VersInfoDyn.txt"), keyed by the
// core's name. The type operations answer for the calling block: the own block (the static core) gets
// the local behaviour, an announced core its entry's type, any other block the block map's "Block not
// found" panic. Cores announce themselves on their managers' threads; values are read from any thread.
class VersionInfoImplementationMultiple : public VersionInfoImplementationLocal
{
public:
    // The type of a core whose type was never stored.
    static const char* const DEFAULT_HOSTED_TYPE;

    // Loads the dynamic entries; the calling block is the own one.
    VersionInfoImplementationMultiple();
    ~VersionInfoImplementationMultiple() override;

    bool LoadType(const std::string& defaultType) override;
    bool SetType(const std::string& text) override;
    std::string GetType() const override;
    // The program's own type, whatever block calls.
    bool SetOwnType(const std::string& text) override;
    std::string GetOwnType() const override;
    void Dump() const override;

    // Announces the calling block's core under its name: its stored entries are claimed and its type is
    // the stored one (the default type when none is).
    void AddCore(const std::string& name);
    // Takes the calling block's core away.
    void RemoveCore();
    // The end of the start: the dynamic entries of cores that were not announced are dropped.
    void VerifyInfo();

    DynamicEntryStore& getDynamicStore() { return dynamicStore; }

private:
    struct HostedCore
    {
        std::string name;
        std::string type;
    };

    // The calling block's core; the block map's "Block not found" panic and an empty entry without one.
    HostedCore hostedCoreOfCaller() const;
    void setHostedType(const std::string& type);

    DynamicEntryStore dynamicStore;
    mutable std::mutex hostedLock;
    mutable BlockMap<HostedCore> hostedCores;
    const int32_t ownBlock;
};
