#include "ODFObject_SBSPlate.h"

#include "DefaultFloatText.h"
#include "ODF_JsonNode.h"
#include "ODF_PlateJsonKeys.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODFObject_SBSPlate, ODFObject_Plate, SignalType::KIND_OTHER, "ODFObject_SBSPlate")

namespace Keys = ODF_PlateJsonKeys;

namespace
{
ODFObject_TypeBase* NewSBSPlate(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber)
{
    return new ODFObject_SBSPlate(nameKey, userCookie, objectNumber);
}

// Reports a value outside [min, max] on the node.
void CheckRange(const ODF_JsonNode& node, double value, double min, double max)
{
    if (value < min || value > max)
    {
        node.ReportOutOfRange(min, max);
    }
}
} // namespace

const ODF_TypeDescriptor ODFObject_SBSPlate::typeDescriptor("sbsplate", "plate", NewSBSPlate);

ODFObject_SBSPlate::ODFObject_SBSPlate(const std::string& nameKey, const std::string& userCookie,
                                       uint32_t objectNumber)
    : ODFObject_Plate(nameKey, userCookie, objectNumber)
{
}

ODFObject_TypeBase* ODFObject_SBSPlate::Clone() const
{
    return new ODFObject_SBSPlate(*this);
}

const ODF_TypeDescriptor& ODFObject_SBSPlate::GetTypeDescriptor() const
{
    return typeDescriptor;
}

void ODFObject_SBSPlate::PopulateFromJson(const ODF_JsonNode& root)
{
    ODFObject_Plate::PopulateFromJson(root);
    // A second view of the plate member, for the places of the reports only: the plate's reading has
    // reported missing members and warned of unknown ones already.
    ODF_JsonNode plate = root.Member(Keys::plate.text(), true);
    plate.DisableUnknownKeyCheck();
    if (plate.IsPresent())
    {
        CheckRange(plate.Member(Keys::length.text(), true), GetLength(), 126.5, 128.26);
        CheckRange(plate.Member(Keys::width.text(), true), GetWidth(), 84.5, 85.98);
    }
    for (const int32_t index : GetGridIndexes())
    {
        const double volume = GetGrid(index)->volume;
        if (volume > 100000.0)
        {
            root.Error(ERROR_GRID, Keys::grid_idx.text() + " " + std::to_string(index) +
                                       ": volume out of range (0ul .. 100000ul): " + DefaultFloatText(volume));
        }
    }
}
