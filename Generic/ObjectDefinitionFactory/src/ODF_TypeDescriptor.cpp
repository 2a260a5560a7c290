#include "ODF_TypeDescriptor.h"

#include "TextHelper.h"

ODF_TypeDescriptor::ODF_TypeDescriptor(const std::string& typeName, const std::string& jsonKey, Factory factory)
    : mTypeName(ToLower(typeName)), mJsonKey(ToLower(jsonKey)), mFactory(factory)
{
}
