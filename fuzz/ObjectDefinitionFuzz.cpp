// Reads arbitrary bytes as the definition of each bed object type (racks, robot calibration, drives).
// Reading must never crash or read out of bounds, whatever the text holds; what an object writes must
// read back into an object of its type that writes the same text.
#include "CAVariant.h"
#include "ODFObject_PelkoDriveBase.h"
#include "ODFObject_PelkoFunctionalRack.h"
#include "ODFObject_PelkoRack.h"
#include "ODFObject_PelkoRackBase.h"
#include "ODFObject_PelkoRobotCalib.h"
#include "ODFObject_PelkoThetaDrive.h"
#include "ODFObject_PelkoWashPort.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
std::string Written(const ODFObject_TypeBase& object)
{
    CAVariant variant;
    object.ContributeToVariant(variant);
    std::string text;
    variant.ToJSON(text);
    return text;
}

void ReadWriteRead(const ODF_TypeDescriptor& descriptor, ODF_JsonReader& reader)
{
    std::unique_ptr<ODFObject_TypeBase> object(descriptor.factory()("fuzz", "", 1));
    object->PopulateFromJson(ODF_JsonNode(reader));
    std::unique_ptr<ODFObject_TypeBase> copy(object->Clone());
    const std::string written = Written(*copy);

    ODF_JsonReader again;
    if (!again.Parse(written))
    {
        std::abort();
    }
    std::unique_ptr<ODFObject_TypeBase> reread(descriptor.factory()("again", "", 2));
    reread->PopulateFromJson(ODF_JsonNode(again));
    if (Written(*reread) != written)
    {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ODF_JsonReader reader;
    if (!reader.Parse(std::string(reinterpret_cast<const char*>(data), size)))
    {
        return 0;
    }
    for (const ODF_TypeDescriptor* descriptor :
         {&ODFObject_PelkoRackBase::typeDescriptor, &ODFObject_PelkoRack::typeDescriptor,
          &ODFObject_PelkoFunctionalRack::typeDescriptor, &ODFObject_PelkoWashPort::typeDescriptor,
          &ODFObject_PelkoRobotCalib::typeDescriptor, &ODFObject_PelkoDriveBase::typeDescriptor,
          &ODFObject_PelkoThetaDrive::typeDescriptor})
    {
        ReadWriteRead(*descriptor, reader);
    }
    return 0;
}
