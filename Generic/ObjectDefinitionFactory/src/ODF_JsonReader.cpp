#include "ODF_JsonReader.h"

bool ODF_JsonReader::Parse(const std::string& text)
{
    int kind = 0;
    size_t position = 0;
    if (mRoot.ParseJSON(text, kind, position))
    {
        return true;
    }
    const char* kindText = kind == CAVariant::JSON_ERROR_NESTING ? "nesting limit reached" : "JSON-syntax";
    AddError(ERROR_JSON, "JSON-error (" + std::string(kindText) + ") at line 0, column " + std::to_string(position));
    return false;
}

void ODF_JsonReader::AddError(int32_t code, const std::string& text)
{
    if (mErrors.empty())
    {
        mFirstErrorCode = code;
    }
    mErrors.push_back({code, text});
}

void ODF_JsonReader::AddWarning(int32_t code, const std::string& text)
{
    mWarnings.push_back({code, text});
}
