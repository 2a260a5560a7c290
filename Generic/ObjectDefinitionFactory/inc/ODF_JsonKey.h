#pragma once

#include <string>

// The name of a JSON member of an object definition, made before main and read-only afterwards. A
// required key is stored (and written) in upper case, an optional key in lower case; reading matches
// names whatever their case. Any thread may read it.
class ODF_JsonKey
{
public:
    ODF_JsonKey(const std::string& name, bool optional);

    const std::string& text() const { return mText; }
    bool isOptional() const { return mOptional; }

private:
    std::string mText;
    bool mOptional;
};
