/*
 * Declares a rack type without data of its own; reading, writing and location handling are
 * inherited from the rack base.
 */
#pragma once

#include "ODFObject_PelkoRackBase.h"

// The rack at the wash port of the sample bed.
class ODFObject_PelkoWashPort : public ODFObject_PelkoRackBase
{
    TYPED_OBJECT(ODFObject_PelkoWashPort)

public:
    static const ODF_TypeDescriptor typeDescriptor;

    ODFObject_PelkoWashPort(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber);
    // Can be defaulted only because the base declares its own copy operations: its map of
    // unique_ptr locations is not copyable memberwise.
    ODFObject_PelkoWashPort(const ODFObject_PelkoWashPort& other) = default;
    ODFObject_PelkoWashPort& operator=(const ODFObject_PelkoWashPort& other) = default;

    ODFObject_TypeBase* Clone() const override;
    const ODF_TypeDescriptor& GetTypeDescriptor() const override;
};
