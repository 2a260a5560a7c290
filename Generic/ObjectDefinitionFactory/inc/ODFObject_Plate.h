#pragma once

#include "CAVariant.h"
#include "ODFObject_TypeBase.h"
#include "ODF_TypeDescriptor.h"
#include "ODF_Vector2D.h"

#include <cstdint>

// A plate definition as the bed's rack locations hold it: read from and written back as the "plate"
// member of a definition. This build keeps the definition as given and knows no grid geometry, so it
// places no well: the well position answers false. An object is used by one thread at a time.
class ODFObject_Plate : public ODFObject_TypeBase
{
    TYPED_OBJECT(ODFObject_Plate)

public:
    static const ODF_TypeDescriptor typeDescriptor;

    ODFObject_Plate(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber);
    ODFObject_Plate(const ODFObject_Plate& other) = default;
    ODFObject_Plate& operator=(const ODFObject_Plate& other) = default;

    ODFObject_TypeBase* Clone() const override;
    const ODF_TypeDescriptor& GetTypeDescriptor() const override;
    void PopulateFromJson(const ODF_JsonNode& root) override;
    void ContributeToVariant(CAVariant& object) const override;

    // The planar position of the well (row, column) of the grid gridIdx, for the plate turned by the
    // rotation code and measured from the reference corner; false when the well cannot be placed.
    bool CalcXYPosRelToRefPoint(int32_t gridIdx, int32_t row, int32_t column, int32_t rotation,
                                int32_t refCorner, ODF_Vector2D& position) const;

    // The definition's "plate" member as read.
    const CAVariant& definition() const { return mDefinition; }

private:
    CAVariant mDefinition;
};
