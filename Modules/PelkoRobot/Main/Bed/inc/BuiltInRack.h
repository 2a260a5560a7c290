#pragma once

#include "ODF_LocationAddress.h"
#include "ODF_ObjectIdentity.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CARegEntry;
class HwPayloadContainer;
class ODFObject_PelkoRackBase;
class TraceScope;
class ODF_LocalObjectContainer;

// A rack that is part of the instrument and is configured from an object of its own, not from a tag: its
// object container (kept in a registry entry), its part number, and the functional positions that the
// grids of its object serve. Configuring builds a working payload and working positions; committing
// publishes them, and everything outside the rack reads only what is published. Used on the bed
// configuration manager's thread.
class BuiltInRack
{
public:
    // A functional position and the grid types that serve it: bits 16 to 23 equal to code, and, unless
    // high is negative, bits 24 to 31 equal to high.
    struct Function
    {
        const char* name;
        int32_t code;
        int32_t high;
    };

    virtual ~BuiltInRack();

    // INIT phase 3: the object from the registry, else the one of the part number from the default
    // volumes (else RE_ODF_LOAD_FAILURE); configured and committed. A failure clears the container.
    int32_t load();
    // From the container's object: 0 when every position got exactly one grid and no other grid with
    // functional bits remains; RE_INVALID_CONTAINER_LOCATIONS otherwise, RE_ODF_LOAD_FAILURE without an
    // object. Grids without functional bits (16 to 23 all clear) are vessels, neither candidates nor surplus.
    int32_t configure();
    // The same from the given object, which is copied.
    int32_t configure(const ODFObject_PelkoRackBase& object, const std::string& key);
    void commit();
    // Another object by its name key: the key in the default volumes, then in "user", then the object
    // the container holds and the one last configured, the first that configures wins and is committed.
    // 0 for the key asked for, RE_ODF_LOAD_FAIL_WITH_FALLBACK for another, RE_ODF_LOAD_FAILURE when none
    // configures (the container then keeps no persistence). Each try is traced in the scope.
    int32_t setByName(const std::string& name, const TraceScope& scope);

    const std::string& name() const { return rackName; }
    int32_t tray() const { return T; }
    // The name key of the object in the container, empty without one.
    std::string objectKey() const;
    // The published payload, null until a configuration was committed.
    const HwPayloadContainer* published() const { return publishedPayload.get(); }
    HwPayloadContainer* published() { return publishedPayload.get(); }
    // The published address of a function by its position in the table; unset fields are NOT_SET.
    const ODF_LocationAddress& functional(size_t position) const { return publishedFunctional[position]; }
    // The same of what configure built and commit has not published yet.
    const ODF_LocationAddress& configured(size_t position) const { return workingFunctional[position]; }
    const std::vector<Function>& functions() const { return table; }

protected:
    BuiltInRack(const std::string& name, uint32_t typeClassId, const std::string& partNumber, int32_t T,
                CARegEntry* entry, std::vector<Function> table);

private:
    std::string rackName;
    std::string partNumber;
    int32_t T;
    std::vector<Function> table;
    std::unique_ptr<ODF_LocalObjectContainer> container;
    ODF_ObjectIdentity lastConfigured;
    std::unique_ptr<HwPayloadContainer> workingPayload;
    std::vector<ODF_LocationAddress> workingFunctional;
    std::unique_ptr<HwPayloadContainer> publishedPayload;
    std::vector<ODF_LocationAddress> publishedFunctional;
};
