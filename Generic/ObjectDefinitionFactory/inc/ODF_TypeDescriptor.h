#pragma once

#include <cstdint>
#include <string>

class ODFObject_TypeBase;

// The record of one object-definition class: its type name, the JSON key of its data and its factory.
// One static instance per class, made before main and read-only afterwards; any thread may read it. A
// type name in square brackets marks a base class that is never created from a definition.
class ODF_TypeDescriptor
{
public:
    // A new object of the class, from name key, user cookie and object number.
    using Factory = ODFObject_TypeBase* (*)(const std::string& nameKey, const std::string& userCookie,
                                            uint32_t objectNumber);

    // Type name and JSON key are stored lower-cased.
    ODF_TypeDescriptor(const std::string& typeName, const std::string& jsonKey, Factory factory);
    ODF_TypeDescriptor(const ODF_TypeDescriptor&) = delete;
    ODF_TypeDescriptor& operator=(const ODF_TypeDescriptor&) = delete;

    const std::string& typeName() const { return mTypeName; }
    const std::string& jsonKey() const { return mJsonKey; }
    Factory factory() const { return mFactory; }

private:
    std::string mTypeName;
    std::string mJsonKey;
    Factory mFactory;
};
