#pragma once

#include "ChangeId.h"
#include "ContainerTagDataBlock.h"
#include "HwLocation.h"
#include "HwLocationFrame.h"
#include "HwPayloadLocation.h"
#include "PayloadIdentity.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class ODFObject_PelkoRackBase;

// A rack standing at one hardware position of the bed, or a built-in rack: its tag data and identity,
// its rack object (owned) and the locations made from it, in its position's frame. Used on the bed
// configuration manager's thread.
class HwPayloadContainer
{
public:
    // A payload of a drawer position (1 to 6): the rack's spans must be trayspan 1 and rackspan 1 or 2
    // (else RE_INVALID_CONTAINER_BEDSPAN); three locations at a front position with a rackspan other than
    // 1, else one, taken from the rack's locations by ascending y offset. 0 with the payload in out.
    static int32_t createOnBed(int32_t HWPI, const ContainerTagDataBlock& block, const PayloadIdentity& identity,
                               std::unique_ptr<ODFObject_PelkoRackBase> rack, std::unique_ptr<HwPayloadContainer>& out);
    // A built-in rack at its position (0 the wash port, -1 the virtual positions): one location per rack
    // location with a plate of its own, under the rack's index.
    static std::unique_ptr<HwPayloadContainer> createBuiltIn(int32_t position, std::unique_ptr<ODFObject_PelkoRackBase> rack,
                                                             const std::string& key);
    ~HwPayloadContainer();

    HwPayloadLocation* findLocation(int32_t index) const;
    // "HW-payload-container '<name>',<identity>,S=<stamp>".
    std::string headerText() const;

    int32_t HWPI;
    HwLocation record;
    ContainerTagDataBlock tagData;
    PayloadIdentity identity;
    std::unique_ptr<ODFObject_PelkoRackBase> rack;
    bool singlePlate;
    int32_t shadowAge = 0;
    std::string name;
    HwLocationFrame frame;
    std::map<int32_t, std::unique_ptr<HwPayloadLocation>> locations;
    ChangeId stamp;

private:
    HwPayloadContainer(int32_t HWPI, const ContainerTagDataBlock& block, const PayloadIdentity& identity,
                       std::unique_ptr<ODFObject_PelkoRackBase> rack, bool singlePlate);
};
