/*
 * Checks how a listing of named buffers is cut into pages or written to a file. Load steps to the
 * next name and fills in that buffer's lines, which must happen before Pages or writeToFile puts
 * them out. Pages calls fillPage until it reports the buffer complete. Because a header contains
 * the current time, whole headers are compared only after that number has been replaced by "T".
 */
#include "DiCuSignal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace
{
// The listing of the names, loaded with the next buffer's lines (oldest first) as the diagnosis
// process loads it.
void Load(DiCuSignal& listing, const std::vector<std::string>& lines, const std::string& info = "NoInfo")
{
    std::string name;
    // The step to the next name comes first, since the entries and info set below belong to the
    // current name.
    ASSERT_TRUE(listing.nextName(name));
    listing.getEntries().assign(lines.begin(), lines.end());
    listing.getInfo().infoText = info;
    listing.getInfo().lastEntryTime = 77;
}

// The header's current seconds written as "T".
std::string WithoutTime(const std::string& page)
{
    return std::regex_replace(page, std::regex("^(DI.[0-9]{4} [^,]*, )[0-9]+"), "$1T");
}

// The pages of the current buffer up to the one that completes it (at most limit pages).
std::vector<std::string> Pages(DiCuSignal& listing, uint16_t size, size_t limit = 100000)
{
    std::vector<std::string> pages;
    std::vector<char> page(size);
    bool complete = false;
    // The limit ends the loop if fillPage never reports completion; the check after the loop then
    // fails instead of the test hanging.
    while (!complete && pages.size() < limit)
    {
        uint16_t length = 0;
        complete = listing.fillPage(page.data(), size, length);
        EXPECT_LE(length, size);
        pages.emplace_back(page.data(), length);
    }
    EXPECT_TRUE(complete) << "the buffer was not complete after " << limit << " pages";
    return pages;
}

std::vector<std::string> Numbered(const std::string& prefix, size_t count)
{
    std::vector<std::string> lines;
    for (size_t index = 0; index < count; ++index)
        lines.push_back(prefix + std::to_string(index));
    return lines;
}

TEST(DiCuSignalTest, NamesAreTakenInOrderAndTheLastOneIsMarked)
{
    DiCuSignal listing(" A, B ,C", 7, "\n", 12);
    EXPECT_EQ(3, listing.nameCount());
    std::string name;
    std::string taken;
    // Each name is followed by its status, E while more names follow and X on the last, and by "!"
    // where isLastName holds. The blanks around the names are dropped.
    while (listing.nextName(name))
        taken += name + listing.getStatus() + (listing.isLastName() ? "!" : "");
    EXPECT_EQ("AEBECX!", taken);
    EXPECT_EQ(0, DiCuSignal("", 12).nameCount());
}

TEST(DiCuSignalTest, ShortBuffersFitOnePageNewestFirstWithTheirStatus)
{
    DiCuSignal listing("A,B", 7, "\n", 12);
    Load(listing, {"a1", "a2", "a3"});
    std::vector<std::string> pages = Pages(listing, 1024);
    ASSERT_EQ(1u, pages.size());
    EXPECT_EQ("DIE0001 A, T, 77, 1, 0, 0, NoInfo\na3\na2\na1\n", WithoutTime(pages[0]));
    Load(listing, {"b1"}, "DiagHist,x");
    pages = Pages(listing, 1024);
    ASSERT_EQ(1u, pages.size());
    EXPECT_EQ("DIX0001 B, T, 77, 1, 0, 0, DiagHist,x\nb1\n", WithoutTime(pages[0]));

    DiCuSignal empty("E", 7, "\n", 12);
    Load(empty, {});
    pages = Pages(empty, 1024);
    ASSERT_EQ(1u, pages.size());
    // An empty buffer still takes one page, a header with the page number 0000.
    EXPECT_EQ("DIX0000 E, T, 77, 1, 0, 0, NoInfo\n", WithoutTime(pages[0]));
}

TEST(DiCuSignalTest, LongBuffersSpreadOverNumberedPagesAndTheCounterRestartsPerBuffer)
{
    struct Case
    {
        size_t lines;
        size_t lineLength;
        uint16_t pageSize;
    };
    // The last case has lines of 600 characters on pages of 256, so each line must be cut; in the
    // other cases a line is shorter than a page.
    for (const Case& each : {Case{300, 20, 1024}, Case{200, 60, 1024}, Case{40, 250, 256}, Case{5, 600, 256}})
    {
        SCOPED_TRACE(std::to_string(each.lines) + " lines of " + std::to_string(each.lineLength) + " on " +
                     std::to_string(each.pageSize));
        DiCuSignal listing("L,M", 7, "\n", 12);
        std::vector<std::string> lines;
        for (const std::string& number : Numbered("", each.lines))
            lines.push_back(number + std::string(each.lineLength - number.size(), '.'));
        for (const char* name : {"L", "M"})
        {
            Load(listing, lines);
            const std::vector<std::string> pages = Pages(listing, each.pageSize);
            ASSERT_GT(pages.size(), 1u);
            std::string body;
            for (size_t page = 0; page < pages.size(); ++page)
            {
                char head[32];
                // Only the last page of a buffer carries the status E or X; the pages before it
                // have a blank there. The expected number starts at 1 again for "M".
                std::snprintf(head, sizeof head, "DI%c%04d %s,", page + 1 == pages.size() ? listing.getStatus() : ' ',
                              static_cast<int>(page + 1), name);
                EXPECT_EQ(0u, pages[page].rfind(head, 0)) << pages[page].substr(0, 20);
                body += pages[page].substr(pages[page].find('\n') + 1);
            }
            // Every line once, newest first; a line longer than a page is cut to what its page holds.
            size_t at = 0;
            for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            {
                const size_t end = body.find('\n', at);
                ASSERT_NE(std::string::npos, end);
                const std::string written = body.substr(at, end - at);
                // Searching backwards from position 0 can match only at the start, so this asks
                // whether the written text is a beginning of the original line.
                EXPECT_EQ(0u, line->rfind(written, 0)) << written;
                EXPECT_FALSE(written.empty());
                at = end + 1;
            }
            // Nothing may follow the oldest line, so no line was written twice.
            EXPECT_EQ(body.size(), at);
        }
    }
}

TEST(DiCuSignalTest, PagesCountToTenThousandAndAgainFromOne)
{
    DiCuSignal listing("W", 7, "\n", 12);
    // Each line has more than 200 characters, so a page of 256 takes one but never two: 10002
    // lines make 10002 pages. Index 9999 is page 10000, the only number with five digits, and the
    // next page is 0001.
    Load(listing, Numbered(std::string(200, 'w'), 10002));
    const std::vector<std::string> pages = Pages(listing, 256);
    ASSERT_EQ(10002u, pages.size());
    EXPECT_EQ(0u, pages[9998].rfind("DI 9999 W,", 0));
    EXPECT_EQ(0u, pages[9999].rfind("DI 10000 W,", 0));
    EXPECT_EQ(0u, pages[10000].rfind("DI 0001 W,", 0));
    EXPECT_EQ(0u, pages[10001].rfind("DIX0002 W,", 0));
}

TEST(DiCuSignalTest, AHeaderLongerThanThePageIsCutAndTheListingEnds)
{
    DiCuSignal listing("H", 7, "\n", 12);
    Load(listing, {"h1", "h2"}, std::string(400, 'i'));
    // The low limit of 10 ends the test soon if pages filled by the header alone took no line
    // along and the buffer never completed.
    const std::vector<std::string> pages = Pages(listing, 256, 10);
    // Each page holds its header alone, cut within the info text; each takes one line along.
    ASSERT_EQ(2u, pages.size());
    EXPECT_EQ(std::string::npos, pages.front().find('\n'));
    EXPECT_EQ('i', pages.front().back());
    EXPECT_EQ(0u, pages.back().rfind("DIX0002 H,", 0));
}

TEST(DiCuSignalTest, AFileGetsTheHeaderLineAndTheLinesNewestFirst)
{
    DiCuSignal listing("F,G", 12);
    FILE* file = std::tmpfile();
    ASSERT_NE(nullptr, file);
    Load(listing, {"f1", "f2"});
    listing.writeToFile(file);
    Load(listing, {});
    listing.writeToFile(file);
    // Switching a stream from writing to reading needs a repositioning call in between; this one
    // also goes back to the first header.
    std::rewind(file);
    std::string text;
    for (int character = std::fgetc(file); character != EOF; character = std::fgetc(file))
        text += static_cast<char>(character);
    std::fclose(file);
    // The pattern has no "^" here, because the text holds two headers and the time of both must be
    // replaced.
    EXPECT_EQ("DIE0001 F, T, 77, 1, 0, 0, NoInfo\nf2\nf1\nDIX0000 G, T, 77, 1, 0, 0, NoInfo\n",
              std::regex_replace(text, std::regex("(DI.[0-9]{4} [^,]*, )[0-9]+"), "$1T"));
}
}  // namespace
