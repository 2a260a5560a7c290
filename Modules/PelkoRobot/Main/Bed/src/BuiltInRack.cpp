/*
 * Keeps a built-in rack's definition object and the locations derived from it in two sets, working
 * and published. load() and setByName() put an object into the container, configure() builds the
 * working set from it, and commit() publishes that set only if the check passed. A rejected object
 * therefore leaves the published set as it was.
 */
#include "BuiltInRack.h"

#include "BedConfigResult.h"
#include "BedFunctionalLocations.h"
#include "HwPayloadContainer.h"
#include "ODFObject_PelkoRackBase.h"
#include "ODF_LocalObjectContainer.h"
#include "ObjectDefinitionFactory.h"
#include "Trace.h"

// The vectors are sized from this->table because the parameter has been moved away; the table
// member must be declared ahead of them.
BuiltInRack::BuiltInRack(const std::string& name, uint32_t typeClassId, const std::string& partNumber, int32_t T,
                         CARegEntry* entry, std::vector<Function> table)
    : rackName(name), partNumber(partNumber), T(T), table(std::move(table)),
      container(std::make_unique<ODF_LocalObjectContainer>(name, typeClassId, entry, false)),
      workingFunctional(this->table.size(), BedFunctionalLocations::unset()),
      publishedFunctional(this->table.size(), BedFunctionalLocations::unset())
{
}

BuiltInRack::~BuiltInRack() = default;

// Empty while the container holds no object.
std::string BuiltInRack::objectKey() const
{
    return container->GetLocalObject() != nullptr ? container->GetObjectIdentity().GetNameKey() : std::string();
}

int32_t BuiltInRack::load()
{
    // The container waits for the object device's answer: a block without one has no objects.
    if (!ObjectDefinitionFactory::IsServed())
        return RE_ODF_LOAD_FAILURE;
    // The stored object has priority; the part number is tried only if the registry gave none.
    container->InitHW_LoadFromRegistry();
    if (container->GetLocalObject() == nullptr)
        container->GetNewObject("", partNumber, false);
    if (container->GetLocalObject() == nullptr)
        return RE_ODF_LOAD_FAILURE;
    const int32_t result = configure();
    if (result != 0)
    {
        // A rejected object is removed again, so objectKey() does not report a rack that was not
        // published.
        container->ClearObject();
        return result;
    }
    // Remembered as the last resort for setByName().
    lastConfigured = container->GetObjectIdentity();
    commit();
    return 0;
}

int32_t BuiltInRack::configure()
{
    const auto* object = dynamic_cast<const ODFObject_PelkoRackBase*>(container->GetLocalObject());
    if (object == nullptr)
        return RE_ODF_LOAD_FAILURE;
    return configure(*object, container->GetObjectIdentity().GetNameKey());
}

int32_t BuiltInRack::configure(const ODFObject_PelkoRackBase& object, const std::string& key)
{
    // The payload gets its own clone, so a later object in the container does not change locations
    // already built.
    std::unique_ptr<ODFObject_PelkoRackBase> rack(static_cast<ODFObject_PelkoRackBase*>(object.Clone()));
    workingPayload = HwPayloadContainer::createBuiltIn(T, std::move(rack), key);
    workingFunctional.assign(table.size(), BedFunctionalLocations::unset());
    bool surplus = false;
    for (const auto& [index, location] : workingPayload->locations)
        for (const auto& [unitIndex, unit] : location->units)
        {
            const auto type = static_cast<uint32_t>(unit->grid.grid_type);
            // Bits 16 to 23 hold the code and bits 24 to 31 the high part: 0x02050001 gives code 5
            // and high 2.
            const auto code = static_cast<int32_t>((type >> 16) & 0xFF);
            const auto high = static_cast<int32_t>(type >> 24);
            // Units without a code have no function here and do not count as surplus.
            if (code == 0)
                continue;
            bool taken = false;
            for (size_t position = 0; position < table.size() && !taken; ++position)
            {
                const Function& function = table[position];
                // A negative high in the table accepts any high part.
                if (function.code != code || (function.high >= 0 && function.high != high))
                    continue;
                taken = true;
                // The first unit found keeps the function. A second one is surplus and does not
                // move on to a later matching row, because taken ends the search.
                if (BedFunctionalLocations::isSet(workingFunctional[position]))
                {
                    surplus = true;
                    continue;
                }
                workingFunctional[position].Set(T, index, unitIndex, unit->grid.grid_num_points.y,
                                                unit->grid.grid_num_points.x);
            }
            surplus = surplus || !taken;
        }
    // Each function in the table must have found its unit; an entry still unset does not carry
    // this rack's tray.
    for (const ODF_LocationAddress& address : workingFunctional)
        if (address.tray != T)
            return RE_INVALID_CONTAINER_LOCATIONS;
    return surplus ? RE_INVALID_CONTAINER_LOCATIONS : 0;
}

void BuiltInRack::commit()
{
    // The payload is moved, so configure() must run again before the next commit.
    publishedPayload = std::move(workingPayload);
    publishedFunctional = workingFunctional;
}

int32_t BuiltInRack::setByName(const std::string& name, const TraceScope& scope)
{
    TRACE_STREAM(scope, 1, "BedConfigPersistedRackType '" << rackName << "': set to nameKey='" << name << "':");
    if (!ObjectDefinitionFactory::IsServed())
        return RE_ODF_LOAD_FAILURE;
    // Read before the search, because GetNewObject() can replace the identity in the container.
    const ODF_ObjectIdentity current = container->GetObjectIdentity();
    container->SetPersistenceEnabled(false);
    // Tried in order: the asked name without a volume, the same name in "user", the rack present
    // at the call, then the last one that was configured.
    const std::pair<std::string, std::string> candidates[] = {
        {"", name},
        {"user", name},
        {current.GetDbVolume(), current.GetNameKey()},
        {lastConfigured.GetDbVolume(), lastConfigured.GetNameKey()},
    };
    for (const auto& [volume, key] : candidates)
    {
        // An identity that was never filled has no key and is skipped.
        if (key.empty())
            continue;
        TRACE_STREAM(scope, 1, " searching object: vol='" << volume << "', nameKey='" << key << "'...");
        if (container->GetNewObject(volume, key, false) == ODF_LocalObjectContainer::RESULT_SUCCESS)
        {
            TRACE_STREAM(scope, 1, " checking object...");
            // Finding an object is not enough; it must also match the function table.
            if (configure() == 0)
            {
                // Success depends on the key and not on which candidate won: a current rack that
                // already has the asked name counts as success.
                const bool asked = container->GetObjectIdentity().GetNameKey() == name;
                TRACE_STREAM(scope, 1, (asked ? " success." : " FALLBACK."));
                container->SetPersistenceEnabled(true);
                lastConfigured = container->GetObjectIdentity();
                commit();
                // With the fallback code a rack has been committed too, only not the asked one.
                return asked ? 0 : RE_ODF_LOAD_FAIL_WITH_FALLBACK;
            }
        }
        TRACE_STREAM(scope, 1, " FAILED.");
    }
    return RE_ODF_LOAD_FAILURE;
}
