#pragma once

#include "CAVariant.h"

#include <cstdint>
#include <string>
#include <vector>

// The reader of one object definition: it joins the definition's text pieces, screens them for what the
// transport cannot carry (single quotes, semicolons, escaped double quotes, strings longer than 80
// characters), parses the result into a variant and collects the numbered error and warning reports of
// everything that reads it. A reader lives for one definition; it and its nodes belong to the one thread
// that made them.
class ODF_JsonReader
{
public:
    struct Report
    {
        int32_t code;
        std::string text;
    };

    static constexpr int32_t ERROR_JSON = 30504;

    // Screening and parse states.
    static constexpr int32_t STATUS_SYNTAX = 1;
    static constexpr int32_t STATUS_NESTING = 2;
    static constexpr int32_t STATUS_SINGLE_QUOTE = 50;
    static constexpr int32_t STATUS_SEMICOLON = 51;
    static constexpr int32_t STATUS_ESCAPED_QUOTE = 52;
    static constexpr int32_t STATUS_STRING_LENGTH = 90;

    // The longest string the transport carries between its quotes.
    static constexpr size_t MAX_STRING_LENGTH = 80;

    // Appends one piece of the definition text; the pieces are joined without separator.
    void AddPiece(const std::string& piece) { mPieces.push_back(piece); }
    // Screens and parses the pieces; true when the text was parsed into the root. A failure reports
    // 30504 with its line (the piece), column and context. The first error code is not reset.
    bool Parse();
    // A root made elsewhere, for reading a variant that is already parsed.
    void SetRoot(const CAVariant& root) { mRoot = root; }

    // The first error sets the first error code.
    void AddError(int32_t code, const std::string& text);
    void AddWarning(int32_t code, const std::string& text);
    bool HasErrors() const { return !mErrors.empty(); }
    bool HasWarnings() const { return !mWarnings.empty(); }

    // The pieces as screened by Parse.
    const std::vector<std::string>& pieces() const { return mPieces; }
    // The screened pieces joined.
    const std::string& text() const { return mText; }
    const CAVariant& root() const { return mRoot; }
    uint32_t checksum() const { return mChecksum; }
    const std::vector<Report>& warnings() const { return mWarnings; }
    const std::vector<Report>& errors() const { return mErrors; }
    // The code of the error added to an empty error list, 0 while there was none.
    int32_t firstErrorCode() const { return mFirstErrorCode; }
    int32_t status() const { return mStatus; }
    // The offset in the text where the status was raised.
    int32_t errorPosition() const { return mErrorPosition; }

private:
    // Replaces what the transport cannot carry in the piece and appends the piece to the text.
    void ScreenPiece(std::string& piece);
    void ScreenStringLengths();
    void ReportStatus();

    std::vector<std::string> mPieces;
    std::string mText;
    CAVariant mRoot;
    uint32_t mChecksum = 0;
    std::vector<Report> mWarnings;
    std::vector<Report> mErrors;
    int32_t mFirstErrorCode = 0;
    int32_t mStatus = 0;
    int32_t mErrorPosition = 0;
};
