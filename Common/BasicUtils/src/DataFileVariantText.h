#pragma once

#include <string>
#include <string_view>

class CAVariant;

// The compact text form of a variant in a data-file attribute (before escaping):
// "{e}", "{n}", "{i|-5}", "{u|5}", "{f|0.1}", "{s<bytes>|text}", "{v<count>|elements}",
// "{o<bytes>|json}". A float has six significant digits when they give its value back exactly, else
// the fewest more digits that do. A list at the top that has no elements has no text at all; one inside
// a list is "{v0|}", so that the enclosing count stays true. GUI strings, constant records and lists and
// truth values have no form and give no text.
class DataFileVariantText
{
public:
    // Lists may begin at nesting depth 100 at most (the top is depth 0), as in JSON texts.
    static constexpr int NESTING_LIMIT = 100;
    // The largest byte or element count that a text may give.
    static constexpr size_t MAX_COUNT = size_t(1) << 24;

    static void Append(const CAVariant& value, std::string& out);

    // Reads one variant text into value; false (value then undefined) when the text is not one.
    // A count larger than the text that remains, or than MAX_COUNT, is not one.
    static bool Read(std::string_view text, CAVariant& value);
};
