/*
 * Builds the payload at one hardware position from a rack, its tag data and its identity, and
 * creates the locations on it. The factory createOnBed checks the rack's span and picks locations
 * by their y offset, while createBuiltIn takes every plate location of the rack without a span
 * check. Both use the same constructor, which derives the payload's name before any location is
 * made, as the location names start with it.
 */
#include "HwPayloadContainer.h"

#include "BedConfigResult.h"
#include "HwLocationTable.h"
#include "ODFObject_PelkoRackBase.h"
#include "RackLocation.h"

#include <vector>

HwPayloadContainer::HwPayloadContainer(int32_t HWPI, const ContainerTagDataBlock& block,
                                       const PayloadIdentity& identity, std::unique_ptr<ODFObject_PelkoRackBase> rack,
                                       bool singlePlate)
    : HWPI(HWPI), tagData(block), identity(identity), rack(std::move(rack)), singlePlate(singlePlate), frame(HWPI),
      stamp(ChangeId::fresh())
{
    // The record has to be set before the name, which includes it: record name "X" and key "K"
    // give "Bed_X[K]".
    record = frame.location();
    name = "Bed_" + record.name + "[" + identity.key + "]";
}

HwPayloadContainer::~HwPayloadContainer() = default;

int32_t HwPayloadContainer::createOnBed(int32_t HWPI, const ContainerTagDataBlock& block,
                                        const PayloadIdentity& identity, std::unique_ptr<ODFObject_PelkoRackBase> rack,
                                        std::unique_ptr<HwPayloadContainer>& out)
{
    // The check dereferences the rack, so it must not be null. On failure out stays untouched and
    // the rack is destroyed with the parameter.
    if (rack->trayspan != 1 || (rack->rackspan != 1 && rack->rackspan != 2))
        return RE_INVALID_CONTAINER_BEDSPAN;
    std::unique_ptr<HwPayloadContainer> payload(new HwPayloadContainer(HWPI, block, identity, std::move(rack), true));
    const bool front = payload->record.container == 1;
    // Only a rack of span 2 whose record says container 1 asks for three locations; every other
    // case asks for one.
    const size_t wanted = front && payload->rack->rackspan != 1 ? 3 : 1;
    // The rack's locations by strictly ascending y offset.
    std::vector<const RackLocation*> chosen;
    // Each round takes the smallest y offset above the last one chosen, so locations sharing an
    // offset yield just one entry. With three wanted, offsets 30, 10, 10 and 20 give 10, 20, 30.
    while (chosen.size() < wanted)
    {
        const RackLocation* next = nullptr;
        for (const auto& [index, location] : payload->rack->locations)
            if ((chosen.empty() || location->offset.y > chosen.back()->offset.y) &&
                (next == nullptr || location->offset.y < next->offset.y))
                next = location.get();
        // A rack with fewer distinct offsets than wanted is accepted and simply gets fewer
        // locations.
        if (next == nullptr)
            break;
        chosen.push_back(next);
    }
    for (size_t k = 0; k < chosen.size(); ++k)
    {
        // The key is the rank by y offset, starting at 0, and not the rack's own index that
        // createBuiltIn keeps.
        const auto key = static_cast<int32_t>(k);
        payload->locations[key] = std::make_unique<HwPayloadLocation>(payload->name, key, *chosen[k], payload->frame);
    }
    out = std::move(payload);
    return 0;
}

std::unique_ptr<HwPayloadContainer> HwPayloadContainer::createBuiltIn(int32_t position,
                                                                      std::unique_ptr<ODFObject_PelkoRackBase> rack,
                                                                      const std::string& key)
{
    PayloadIdentity identity;
    identity.key = key;
    std::unique_ptr<HwPayloadContainer> payload(
        new HwPayloadContainer(position, ContainerTagDataBlock(position), identity, std::move(rack), false));
    for (const auto& [index, location] : payload->rack->locations)
        if (location->isPlateLocation())
            payload->locations[index] = std::make_unique<HwPayloadLocation>(payload->name, index, *location, payload->frame);
    return payload;
}

HwPayloadLocation* HwPayloadContainer::findLocation(int32_t index) const
{
    // An index without a location gives null, so callers have to check the result.
    const auto found = locations.find(index);
    return found != locations.end() ? found->second.get() : nullptr;
}

std::string HwPayloadContainer::headerText() const
{
    return "HW-payload-container '" + name + "'," + identity.toString() + ",S=" + stamp.toString();
}
