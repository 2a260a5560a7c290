#include "CADataFile.h"
#include "CADataFileTestRoot.h"
#include "DataFileFixture.h"
#include "DataFileHeader.h"
#include "DataFileTestData.h"
#include "OSUtilClock.h"
#include "TraceForced.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
const std::string kVersionLine = "<DF_VER_INFO DFVer=\"1.1\"/>\n";

// The fixture's elements behind its header.
std::string FixtureBody()
{
    const std::string text = DataFileFixture::Text();
    return text.substr(text.find("<Registry>"));
}

DataFileHeader NewHeader()
{
    DataFileHeader header;
    header.version = 4;
    header.comment = "new";
    header.key = "k2";
    header.history.emplace_back(5u, "cy", "moved");
    return header;
}

const std::string kNewHeaderText = "<DFHeader DFVer=\"4\" DFCom=\"new\" DFKey=\"k2\">\n"
                                   "\t<DFHistory DFHTime=\"5\" DFHUser=\"cy\" DFHText=\"moved\"/>\n"
                                   "</DFHeader>\n";

// The forced trace lines while a receiver that collects them is set.
std::vector<std::string>& ForcedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

bool RamIsEmpty(const CADataFileTestRoot& root)
{
    return std::filesystem::is_empty(root.Host("RAM"));
}

DataFileHeader HeaderOf(const std::string& path)
{
    CADataFile file(FileSystem::FLASH, path, CADataFile::MODE_READ);
    DataFileHeader header;
    EXPECT_TRUE(file.readHeader(header));
    return header;
}
}  // namespace

TEST(CADataFileWholeFileTest, ReplaceHeaderKeepsTheRestAsItStands)
{
    CADataFileTestRoot root;
    root.SetKey(DataFileTestData::Key());
    const struct
    {
        const char* what;
        std::string before;
        std::string after;
        bool enciphered;
    } cases[] = {
        {"a header", DataFileFixture::Text(), kVersionLine + kNewHeaderText + FixtureBody(), false},
        {"no header", kVersionLine + "\n\n<A x=\"1\"/>\n", kVersionLine + kNewHeaderText + "<A x=\"1\"/>\n", false},
        {"no version element", "<A>\n</A>\n", kVersionLine + kNewHeaderText + "<A>\n</A>\n", false},
        {"enciphered", DataFileFixture::Text(), kVersionLine + kNewHeaderText + FixtureBody(), true},
    };
    for (const auto& entry : cases)
    {
        root.WriteFlash("f.dat", entry.enciphered ? DataFileTestData::Encipher(entry.before, DataFileTestData::Key())
                                                  : entry.before);
        EXPECT_TRUE(CADataFile::replaceHeader(FileSystem::FLASH, "f.dat", NewHeader())) << entry.what;
        const std::string expected =
            entry.enciphered ? DataFileTestData::Encipher(entry.after, DataFileTestData::Key()) : entry.after;
        EXPECT_EQ(root.ReadFlash("f.dat"), expected) << entry.what;
        EXPECT_TRUE(RamIsEmpty(root)) << entry.what;
    }
}

TEST(CADataFileWholeFileTest, ReplaceHeaderLeavesAFileItCannotReadAlone)
{
    CADataFileTestRoot root;
    EXPECT_FALSE(CADataFile::replaceHeader(FileSystem::FLASH, "missing.dat", NewHeader()));
    EXPECT_FALSE(root.FlashExists("missing.dat"));
    const std::string wrongVersion = "<DF_VER_INFO DFVer=\"2.0\"/>\n<A/>\n";
    root.WriteFlash("v.dat", wrongVersion);
    EXPECT_FALSE(CADataFile::replaceHeader(FileSystem::FLASH, "v.dat", NewHeader()));
    EXPECT_EQ(root.ReadFlash("v.dat"), wrongVersion);
    EXPECT_TRUE(RamIsEmpty(root));
}

TEST(CADataFileWholeFileTest, ProtectionEnciphersWithTheKeyAndDeciphersOnlyWithIt)
{
    CADataFileTestRoot root;
    root.SetKey(DataFileTestData::Key());
    root.WriteFlash("p.dat", DataFileFixture::Text());
    std::string key = "unset";
    EXPECT_FALSE(CADataFile::readKey(FileSystem::FLASH, "p.dat", key));
    EXPECT_EQ(key, "k1");

    const uint32_t before = static_cast<uint32_t>(OSUtil::GetTime());
    ASSERT_TRUE(CADataFile::setProtection(FileSystem::FLASH, "p.dat", true, "p&w\"", "anna", "locked"));
    const uint32_t after = static_cast<uint32_t>(OSUtil::GetTime());
    EXPECT_TRUE(CADataFile::readKey(FileSystem::FLASH, "p.dat", key));
    EXPECT_EQ(key, "p&w\"");
    const DataFileHeader locked = HeaderOf("p.dat");
    ASSERT_EQ(locked.history.size(), 3u);
    const uint32_t time = locked.history[2].time;
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
    const std::string fixture = DataFileFixture::Text();
    const std::string oldHistory = fixture.substr(fixture.find("\t<DFHistory"), fixture.find("</DFHeader>") -
                                                                                    fixture.find("\t<DFHistory"));
    const std::string headerStart = "<DFHeader DFVer=\"3\" DFCom=\"first &amp; &quot;best&quot; &lt;ever&gt;\"";
    const std::string lockedPlain = kVersionLine + headerStart + " DFKey=\"p&amp;w&quot;\">\n" + oldHistory +
                                    "\t<DFHistory DFHTime=\"" + std::to_string(time) +
                                    "\" DFHUser=\"anna\" DFHText=\"locked\"/>\n</DFHeader>\n" + FixtureBody();
    const std::string lockedBytes = root.ReadFlash("p.dat");
    EXPECT_EQ(lockedBytes, DataFileTestData::Encipher(lockedPlain, DataFileTestData::Key()));

    // Already in that state: nothing is written.
    EXPECT_TRUE(CADataFile::setProtection(FileSystem::FLASH, "p.dat", true, "other", "bo", "again"));
    EXPECT_EQ(root.ReadFlash("p.dat"), lockedBytes);
    // The key must match exactly to take the protection away.
    for (const char* wrong : {"p&w", "", "P&W\"", "p&amp;w&quot;"})
    {
        EXPECT_FALSE(CADataFile::setProtection(FileSystem::FLASH, "p.dat", false, wrong, "bo", "open")) << wrong;
        EXPECT_EQ(root.ReadFlash("p.dat"), lockedBytes) << wrong;
    }

    ASSERT_TRUE(CADataFile::setProtection(FileSystem::FLASH, "p.dat", false, "p&w\"", "", "no entry"));
    const std::string openedPlain = kVersionLine + headerStart + " DFKey=\"\">\n" + oldHistory +
                                    "\t<DFHistory DFHTime=\"" + std::to_string(time) +
                                    "\" DFHUser=\"anna\" DFHText=\"locked\"/>\n</DFHeader>\n" + FixtureBody();
    EXPECT_EQ(root.ReadFlash("p.dat"), openedPlain);
    EXPECT_FALSE(CADataFile::readKey(FileSystem::FLASH, "p.dat", key));
    EXPECT_EQ(key, "");
    EXPECT_TRUE(RamIsEmpty(root));
}

TEST(CADataFileWholeFileTest, ProtectionAndKeyOfAFileThatIsNotThere)
{
    CADataFileTestRoot root;
    EXPECT_FALSE(CADataFile::setProtection(FileSystem::FLASH, "none.dat", true, "k", "u", "t"));
    EXPECT_FALSE(root.FlashExists("none.dat"));
    // A file that is not valid answers true, as a protected one would, and the trace says why.
    const std::string wrongVersion = "<DF_VER_INFO DFVer=\"2.0\"/>\n<DFHeader DFVer=\"1\" DFCom=\"\" DFKey=\"k\"/>\n";
    root.WriteFlash("v.dat", wrongVersion);
    ForcedLines().clear();
    SetTraceForcedReceiver([](const char*, int, const std::string& text) { ForcedLines().push_back(text); });
    std::string key = "unset";
    EXPECT_TRUE(CADataFile::readKey(FileSystem::FLASH, "none.dat", key));
    EXPECT_EQ(key, "");
    key = "unset";
    EXPECT_TRUE(CADataFile::readKey(FileSystem::FLASH, "v.dat", key));
    EXPECT_EQ(key, "");
    SetTraceForcedReceiver(nullptr);
    EXPECT_EQ(ForcedLines(), (std::vector<std::string>{"CADataFile::readKey(): file is not valid: 2/none.dat",
                                                       "CADataFile::readKey(): file is not valid: 2/v.dat"}));
}
