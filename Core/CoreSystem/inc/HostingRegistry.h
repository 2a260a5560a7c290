#pragma once

#include <map>
#include <string>

#include "CoreFactory.h"

// The core types the core management can run: the module's own dynamic core types and the slave types
// it may host, each with its create function and the range of slave revisions it supports. Every
// resident type ("PxxxxK-R") shares the one entry "Resi". It takes no lock: the core management uses it
// on one thread at a time.
class HostingRegistry
{
public:
    struct Entry
    {
        CoreFactoryFunction createFunction = nullptr;
        std::string revisionRange;
        bool ownCore = false;
    };

    // An 8-character type ending in "-R" becomes "Resi"; any other type stays as it is.
    static std::string normaliseType(const std::string& type);
    // Whether type may name a hosted core: a product number, or one followed by "-R" for a slave
    // running its resident firmware.
    static bool isValidSlaveType(const std::string& type);

    // Adds the type; a second entry of a type panics "2nd function for this type".
    void add(const std::string& type, const std::string& revisionRange, CoreFactoryFunction createFunction,
             bool ownCore);
    // The entry of the type; null when there is none.
    const Entry* find(const std::string& type) const;
    // Whether a slave of the type and revision can be hosted (traced in scope "Hosting").
    bool isSupported(const std::string& type, const std::string& revision) const;
    void clear() { entries.clear(); }

private:
    std::map<std::string, Entry> entries;
};
