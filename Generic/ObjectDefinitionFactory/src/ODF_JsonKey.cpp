#include "ODF_JsonKey.h"

#include "TextHelper.h"

// Folded byte by byte in the classic locale, without any other static object, so that keys made
// before main do not depend on the order of static construction.
ODF_JsonKey::ODF_JsonKey(const std::string& name, bool optional)
    : mText(optional ? ToLower(name) : ToUpper(name)), mOptional(optional)
{
}
