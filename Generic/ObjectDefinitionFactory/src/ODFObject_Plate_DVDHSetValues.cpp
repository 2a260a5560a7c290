/*
 * Makes the concrete set of well values for a plate; reading, storing and lookup are inherited
 * from ODFObject_PlateBase_DVDHSetValues, and this class adds its type record, factory and copy.
 */
#include "ODFObject_Plate_DVDHSetValues.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODFObject_Plate_DVDHSetValues, ODFObject_PlateBase_DVDHSetValues, SignalType::KIND_OTHER,
                    "ODFObject_Plate_DVDHSetValues")

namespace
{
ODFObject_TypeBase* NewPlateDVDHSetValues(const std::string& nameKey, const std::string& userCookie,
                                          uint32_t objectNumber)
{
    return new ODFObject_Plate_DVDHSetValues(nameKey, userCookie, objectNumber);
}
} // namespace

// The factory takes the same three arguments as the constructor, so an object can be made through
// the descriptor alone.
const ODF_TypeDescriptor ODFObject_Plate_DVDHSetValues::typeDescriptor("platedvdhsetvalues", "platedvdhsetvalues",
                                                                        NewPlateDVDHSetValues);

ODFObject_Plate_DVDHSetValues::ODFObject_Plate_DVDHSetValues(const std::string& nameKey,
                                                             const std::string& userCookie, uint32_t objectNumber)
    : ODFObject_PlateBase_DVDHSetValues(nameKey, userCookie, objectNumber)
{
}

ODFObject_TypeBase* ODFObject_Plate_DVDHSetValues::Clone() const
{
    // Overridden so that a copy keeps this class and its descriptor instead of becoming the base
    // set.
    return new ODFObject_Plate_DVDHSetValues(*this);
}

const ODF_TypeDescriptor& ODFObject_Plate_DVDHSetValues::GetTypeDescriptor() const
{
    return typeDescriptor;
}
