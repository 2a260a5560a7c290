#pragma once

#include "CAVariant.h"

#include <cstdint>
#include <string>
#include <vector>

// The reader of one object definition: it parses the definition's JSON text into a variant and
// collects the numbered error and warning reports of everything that reads it. A reader and its nodes
// belong to the one thread that made them.
class ODF_JsonReader
{
public:
    struct Report
    {
        int32_t code;
        std::string text;
    };

    static constexpr int32_t ERROR_JSON = 30504;

    // Parses the text as the root; a text that is no JSON reports 30504 and leaves the root empty.
    bool Parse(const std::string& text);
    // A root made elsewhere, for reading a variant that is already parsed.
    void SetRoot(const CAVariant& root) { mRoot = root; }

    void AddError(int32_t code, const std::string& text);
    void AddWarning(int32_t code, const std::string& text);
    bool HasErrors() const { return !mErrors.empty(); }
    bool HasWarnings() const { return !mWarnings.empty(); }
    const std::vector<Report>& errors() const { return mErrors; }
    const std::vector<Report>& warnings() const { return mWarnings; }
    // The code of the first error, 0 while there is none.
    int32_t firstErrorCode() const { return mFirstErrorCode; }
    const CAVariant& root() const { return mRoot; }

private:
    CAVariant mRoot;
    std::vector<Report> mErrors;
    std::vector<Report> mWarnings;
    int32_t mFirstErrorCode = 0;
};
