#include "ODF_TypeDescriptor.h"

#include <cctype>

namespace
{
std::string LowerCase(std::string text)
{
    for (char& c : text)
    {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}
} // namespace

ODF_TypeDescriptor::ODF_TypeDescriptor(const std::string& typeName, const std::string& jsonKey, Factory factory)
    : mTypeName(LowerCase(typeName)), mJsonKey(LowerCase(jsonKey)), mFactory(factory)
{
}
