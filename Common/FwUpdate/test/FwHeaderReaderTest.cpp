#include "FwHeaderReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Feeds the stream to a reader in two pieces split at split, the reader keeping its state between them,
// and answers the headers read.
std::vector<std::string> headersOf(const std::string& stream, size_t split)
{
    FwHeaderReader reader;
    std::vector<std::string> headers;
    for (const std::string& piece : {stream.substr(0, split), stream.substr(split)})
        for (char c : piece)
            if (reader.Consume(static_cast<uint8_t>(c)) == FwHeaderReader::HEADER)
                headers.push_back(reader.Header());
    return headers;
}
}  // namespace

TEST(FwHeaderReader, HeadersAreReadWhereverAPieceEnds)
{
    struct Case
    {
        std::string stream;
        std::vector<std::string> headers;
    };
    const std::vector<Case> cases = {
        {"#END#", {"END"}},
        {"noise before#A=1,\r\nB#", {"A=1,B"}},
        {"#A#between#B#", {"A", "B"}},
        {"##", {""}},
        {"#unclosed", {}},
    };
    for (const Case& c : cases)
        for (size_t split = 0; split <= c.stream.size(); ++split)
            EXPECT_EQ(headersOf(c.stream, split), c.headers) << c.stream << " split at " << split;
}

TEST(FwHeaderReader, AnOverlongHeaderIsRefusedAndTheReaderIsIdleAgain)
{
    FwHeaderReader reader;
    EXPECT_EQ(reader.Consume('#'), FwHeaderReader::MORE);
    for (size_t i = 0; i < FwHeaderReader::MAX_HEADER_LENGTH; ++i)
        ASSERT_EQ(reader.Consume('A'), FwHeaderReader::MORE);
    EXPECT_EQ(reader.Consume('A'), FwHeaderReader::TOO_LONG);
    EXPECT_FALSE(reader.InHeader());
    EXPECT_TRUE(reader.Header().empty());
    // The next "#" opens a header again.
    EXPECT_EQ(reader.Consume('#'), FwHeaderReader::MORE);
    EXPECT_EQ(reader.Consume('#'), FwHeaderReader::HEADER);
}
