#include "ODF_JsonReader.h"

namespace
{
// Characters of context on each side of an error position.
constexpr size_t CONTEXT = 20;

const char* StatusText(int32_t status)
{
    switch (status)
    {
    case ODF_JsonReader::STATUS_SYNTAX:
        return "JSON-syntax";
    case ODF_JsonReader::STATUS_NESTING:
        return "nesting limit reached";
    case ODF_JsonReader::STATUS_SINGLE_QUOTE:
        return "invalid single quote found, replaced by _";
    case ODF_JsonReader::STATUS_SEMICOLON:
        return "invalid semicolon found, replaced by _";
    case ODF_JsonReader::STATUS_ESCAPED_QUOTE:
        return "invalid escaped double quotes found, replaced by __";
    case ODF_JsonReader::STATUS_STRING_LENGTH:
        return "string length too big";
    default:
        return "???";
    }
}
} // namespace

bool ODF_JsonReader::Parse()
{
    mText.clear();
    mStatus = 0;
    mWarnings.clear();
    mErrors.clear();
    for (std::string& piece : mPieces)
    {
        ScreenPiece(piece);
    }
    if (mStatus == 0)
    {
        ScreenStringLengths();
    }
    if (mStatus == 0)
    {
        int kind = 0;
        size_t position = 0;
        if (!mRoot.ParseJSON(mText, kind, position))
        {
            mStatus = kind;
            mErrorPosition = static_cast<int32_t>(position);
        }
    }
    if (mStatus == 0)
    {
        mChecksum = mRoot.Checksum(0);
        return true;
    }
    ReportStatus();
    return false;
}

void ODF_JsonReader::ScreenPiece(std::string& piece)
{
    const size_t offset = mText.size();
    for (size_t i = 0; i < piece.size(); ++i)
    {
        if (piece[i] == '\'' || piece[i] == ';')
        {
            if (mStatus == 0)
            {
                mStatus = piece[i] == '\'' ? STATUS_SINGLE_QUOTE : STATUS_SEMICOLON;
                mErrorPosition = static_cast<int32_t>(offset + i);
            }
            piece[i] = '_';
        }
    }
    for (size_t i = piece.find("\\\""); i != std::string::npos; i = piece.find("\\\"", i + 2))
    {
        if (mStatus == 0)
        {
            mStatus = STATUS_ESCAPED_QUOTE;
            mErrorPosition = static_cast<int32_t>(offset + i);
        }
        piece.replace(i, 2, "__");
    }
    mText += piece;
}

void ODF_JsonReader::ScreenStringLengths()
{
    for (size_t open = mText.find('"'); open != std::string::npos;)
    {
        size_t close = mText.find('"', open + 1);
        const size_t end = close == std::string::npos ? mText.size() : close;
        if (end - open - 1 > MAX_STRING_LENGTH)
        {
            mStatus = STATUS_STRING_LENGTH;
            mErrorPosition = static_cast<int32_t>(open);
            return;
        }
        open = close == std::string::npos ? close : mText.find('"', close + 1);
    }
}

void ODF_JsonReader::ReportStatus()
{
    // The piece that holds the position gives the line (0 for the first) and the column within it; a
    // position at or past the end of the text counts as one line past the last piece, with the last
    // piece as context.
    const size_t position = static_cast<size_t>(mErrorPosition < 0 ? 0 : mErrorPosition);
    size_t line = 0;
    size_t before = 0;
    while (line < mPieces.size() && position >= before + mPieces[line].size())
    {
        before += mPieces[line].size();
        ++line;
    }
    const size_t column = position - before;
    static const std::string noPiece;
    const std::string& piece = line < mPieces.size() ? mPieces[line] : mPieces.empty() ? noPiece : mPieces.back();
    const size_t shown = column < piece.size() ? column : piece.size();
    const std::string head = shown >= CONTEXT ? "..." + piece.substr(shown - CONTEXT, CONTEXT) : piece.substr(0, shown);
    const std::string rest = piece.substr(shown);
    const std::string tail = rest.size() < CONTEXT ? rest : rest.substr(0, CONTEXT) + "...";
    AddError(ERROR_JSON, "JSON-error (" + std::string(StatusText(mStatus)) + ") at line " + std::to_string(line) +
                             ", column " + std::to_string(column) + ": " + head + "ERROR>" + tail);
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
