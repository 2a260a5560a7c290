#include "ODF_JsonKey.h"

#include <cctype>

ODF_JsonKey::ODF_JsonKey(const std::string& name, bool optional) : mText(name), mOptional(optional)
{
    for (char& c : mText)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        c = static_cast<char>(optional ? std::tolower(byte) : std::toupper(byte));
    }
}
