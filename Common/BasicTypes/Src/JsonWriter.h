#pragma once

#include <string>

class CAVariant;

// Compact JSON text of a variant: no blank, line end or indentation anywhere, record members in key
// order, floating-point numbers with 6 significant digits in the "C" locale, non-finite numbers, EMPTY
// and NULL as null.
class JsonWriter
{
public:
    // Appends the value's JSON text to out.
    static void Append(const CAVariant& value, std::string& out);

private:
    static void AppendString(const std::string& text, std::string& out);
};
