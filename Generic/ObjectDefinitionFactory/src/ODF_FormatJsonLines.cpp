#include "ODF_FormatJsonLines.h"

#include <cstddef>

namespace
{
constexpr size_t LINE_LENGTH = 90;
// The part of a split string that a line holds before its end mark: 78 + 12 characters make a line.
constexpr size_t SPLIT_LENGTH = 78;

const std::string endMark = "\"AUXQUOTEEND";
const std::string startMark = "AUXQUOTESTART\"";
const std::string forcedEndMark = "\"FORCEDQUOTEEND";

// A piece of the source with the source offset of its first character; the characters that follow
// count on from there.
struct Token
{
    std::string text;
    long offset;
    bool quoted;
};

// Writes the lines of one source text.
class LineWriter
{
public:
    LineWriter(const std::vector<std::string>& in, std::vector<std::string>& out, bool withSourcePosition)
        : mIn(in), mOut(out), mWithSourcePosition(withSourcePosition)
    {
    }

    void Place(Token token)
    {
        for (;;)
        {
            if (mLine.empty())
            {
                mLineOffset = token.offset;
            }
            if (mLine.size() + token.text.size() <= LINE_LENGTH)
            {
                mLine += token.text;
                return;
            }
            if (!token.quoted)
            {
                const size_t taken = LINE_LENGTH - mLine.size();
                mLine += token.text.substr(0, taken);
                Emit();
                token.text.erase(0, taken);
                token.offset += static_cast<long>(taken);
            }
            else if (!mLine.empty())
            {
                Emit();
            }
            else
            {
                // The continuation counts from where its start mark would stand in the source.
                mLine = token.text.substr(0, SPLIT_LENGTH) + endMark;
                Emit();
                token.text = startMark + token.text.substr(SPLIT_LENGTH);
                token.offset += static_cast<long>(SPLIT_LENGTH) - static_cast<long>(startMark.size());
            }
        }
    }

    void Finish()
    {
        if (!mLine.empty())
        {
            Emit();
        }
    }

private:
    void Emit()
    {
        if (!mWithSourcePosition)
        {
            mOut.push_back("'" + mLine + "'");
        }
        else
        {
            long column = mLineOffset;
            size_t lineNo = 0;
            while (lineNo < mIn.size() && column >= static_cast<long>(mIn[lineNo].size()))
            {
                column -= static_cast<long>(mIn[lineNo].size());
                ++lineNo;
            }
            // Past every in string: line 0 and the offset beyond their total length.
            if (lineNo == mIn.size())
            {
                lineNo = 0;
            }
            mOut.push_back("source line " + std::to_string(lineNo) + ", column " + std::to_string(column) + ": '" +
                           mLine + "'");
        }
        mLine.clear();
    }

    const std::vector<std::string>& mIn;
    std::vector<std::string>& mOut;
    const bool mWithSourcePosition;
    std::string mLine;
    long mLineOffset = 0;
};
} // namespace

void ODF_FormatJsonLines(const std::vector<std::string>& in, std::vector<std::string>& out, bool withSourcePosition)
{
    out.clear();
    std::string source;
    for (const std::string& piece : in)
    {
        source += piece;
    }
    LineWriter writer(in, out, withSourcePosition);
    for (size_t start = 0; start < source.size();)
    {
        Token token{std::string(), static_cast<long>(start), source[start] == '"'};
        size_t end;
        if (token.quoted)
        {
            const size_t close = source.find('"', start + 1);
            end = close == std::string::npos ? source.size() : close + 1;
            token.text = source.substr(start, end - start);
            if (close == std::string::npos)
            {
                token.text += forcedEndMark;
            }
        }
        else
        {
            const size_t quote = source.find('"', start);
            end = quote == std::string::npos ? source.size() : quote;
            token.text = source.substr(start, end - start);
        }
        writer.Place(std::move(token));
        start = end;
    }
    writer.Finish();
}
