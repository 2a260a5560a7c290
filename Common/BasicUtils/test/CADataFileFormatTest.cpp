/*
 * Tests the plain text form of data files: the exact bytes a CADataFile writes and how a reader
 * moves through them. A reader keeps a position among nested elements: findElement enters a child,
 * leaveElement steps out by name, and findElementFromStart searches the whole file and then
 * restores the position. Attribute getters work on the text that a search has delivered. Missing
 * items answer false, and getErrorFlags tells a mere miss from a search that ran off the end of
 * the file and lost the position. Writers put their file out when destroyed, so they are closed
 * before their file is read.
 */
#include "CADataFile.h"
#include "CADataFileTestRoot.h"
#include "CAVariant.h"
#include "DataFileFixture.h"
#include "DataFileHeader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The writer begins its files with this line, so it stands both in the texts made by hand and in
// the bytes expected from a writer.
const std::string kVersionLine = "<DF_VER_INFO DFVer=\"1.1\"/>\n";

// Writes the version line and text to a file of root's FLASH drive and opens it for reading.
CADataFile ReadingFile(const CADataFileTestRoot& root, const std::string& name, const std::string& text)
{
    // With the version line in front, the check made in MODE_READ passes and a test sees only the
    // effect of its own text.
    root.WriteFlash(name, kVersionLine + text);
    // Returned without a name, so under the C++17 rules the object is built directly in the
    // caller's variable and is neither copied nor moved.
    return CADataFile(FileSystem::FLASH, name, CADataFile::MODE_READ);
}
}  // namespace

TEST(CADataFileFormatTest, TheWriterGivesTheFileLayoutByteForByte)
{
    CADataFileTestRoot root;
    {
        CADataFile file(FileSystem::FLASH, "fixture.dat", CADataFile::MODE_WRITE);
        ASSERT_TRUE(file.isValid());
        DataFileFixture::Write(file);
        // Nothing reaches the file before the object is closed.
        EXPECT_FALSE(root.FlashExists("fixture.dat"));
    }
    EXPECT_EQ(root.ReadFlash("fixture.dat"), DataFileFixture::Text());
    // Once the writer has closed, nothing may remain under the temporary name.
    EXPECT_FALSE(root.FlashExists("fixture.dat.tmp"));
}

TEST(CADataFileFormatTest, TheHandBuiltFileReadsAsItsItems)
{
    CADataFileTestRoot root;
    root.WriteFlash("fixture.dat", DataFileFixture::Text());
    CADataFile file(FileSystem::FLASH, "fixture.dat", CADataFile::MODE_READ);
    ASSERT_TRUE(file.isValid());
    EXPECT_FALSE(file.isEnciphered());
    DataFileFixture::ExpectItems(file);

    // Past the last element the search runs into the end of the file: error bit 0, no position.
    std::string attributes;
    EXPECT_FALSE(file.findElement("Registry", attributes));
    EXPECT_EQ(file.getErrorFlags(), uint32_t(CADataFile::ERROR_NOT_FOUND));
    // With the position lost, later searches fail as well, including the one from the start and
    // the reading of the header.
    EXPECT_FALSE(file.findElement("DFHeader", attributes));
    EXPECT_FALSE(file.findElementFromStart("Registry", attributes));
    DataFileHeader header;
    EXPECT_FALSE(file.readHeader(header));
    // Attribute texts already delivered still read.
    int32_t value = 0;
    EXPECT_TRUE(file.getIntAttribute(" i=\"5\"", "i", value, 0));
    EXPECT_EQ(value, 5);
}

// Holds writer and reader to each other, without the text built by hand that the two tests above
// compare with.
TEST(CADataFileFormatTest, WrittenItemsReadBack)
{
    CADataFileTestRoot root;
    {
        CADataFile file(FileSystem::FLASH, "items.dat", CADataFile::MODE_WRITE);
        DataFileFixture::Write(file);
    }
    CADataFile file(FileSystem::FLASH, "items.dat", CADataFile::MODE_READ);
    ASSERT_TRUE(file.isValid());
    DataFileFixture::ExpectItems(file);
}

TEST(CADataFileFormatTest, AHeaderWithoutHistoryIsOneEmptyElement)
{
    CADataFileTestRoot root;
    {
        CADataFile file(FileSystem::FLASH, "h.dat", CADataFile::MODE_WRITE);
        DataFileHeader header;
        header.version = -2;
        header.comment = "c";
        file.writeHeader(header);
    }
    // Without history entries there is no child, so the element closes itself with "/>". The key
    // was never set and is still written, as an empty attribute.
    EXPECT_EQ(root.ReadFlash("h.dat"), kVersionLine + "<DFHeader DFVer=\"-2\" DFCom=\"c\" DFKey=\"\"/>\n");
    CADataFile file(FileSystem::FLASH, "h.dat", CADataFile::MODE_READ);
    DataFileHeader header;
    // An old entry is put in first, because readHeader must empty the history; otherwise the entry
    // would survive a file that has none.
    header.history.emplace_back(1u, "old", "entry");
    EXPECT_TRUE(file.readHeader(header));
    EXPECT_EQ(header.version, -2);
    EXPECT_EQ(header.comment, "c");
    EXPECT_TRUE(header.history.empty());
}

// The header in the text lacks its version and key, and the history entry lacks its time and user,
// so the defaults can be seen beside values that are present.
TEST(CADataFileFormatTest, ReadHeaderGivesDefaultsAndKeepsThePosition)
{
    CADataFileTestRoot root;
    CADataFile file = ReadingFile(root, "h.dat", "<DFHeader DFCom=\"only\">\n\t<DFHistory DFHText=\"t\"/>\n</DFHeader>\n"
                                                 "<A x=\"1\">\n</A>\n");
    std::string attributes;
    // Entering A first gives readHeader a position to restore, although the header lies before A.
    ASSERT_TRUE(file.findElement("A", attributes));
    DataFileHeader header;
    EXPECT_TRUE(file.readHeader(header));
    EXPECT_EQ(header.version, -1);
    EXPECT_EQ(header.comment, "only");
    EXPECT_EQ(header.key, "");
    ASSERT_EQ(header.history.size(), 1u);
    EXPECT_EQ(header.history[0].time, 0u);
    EXPECT_EQ(header.history[0].user, "Error");
    EXPECT_EQ(header.history[0].text, "t");
    // Missing attributes of the header do not count as errors; the element entered before is current again.
    EXPECT_EQ(file.getErrorFlags(), 0u);
    EXPECT_TRUE(file.leaveElement("A"));

    CADataFile none = ReadingFile(root, "none.dat", "<A/>\n");
    // Old values again: readHeader answers false when there is no header, but it still resets the
    // fields to their defaults.
    header.version = 9;
    header.comment = "x";
    EXPECT_FALSE(none.readHeader(header));
    EXPECT_EQ(header.version, -1);
    EXPECT_EQ(header.comment, "");
    // The failed search inside does not leave the position at none.
    EXPECT_TRUE(none.findElement("A", attributes));
}

TEST(CADataFileFormatTest, TextsWithMarkupCharactersReadBackUnchanged)
{
    CADataFileTestRoot root;
    // The second and third texts already look like escapes. "&lt;" must be written as "&amp;lt;"
    // and undone exactly once; turning "&amp;" back first and then "&lt;" would give "<".
    const std::string texts[] = {"a<b & \"c\" >", "&lt;", "&amp;quot;", "", "x=\"y\" z"};
    {
        CADataFile file(FileSystem::FLASH, "t.dat", CADataFile::MODE_WRITE);
        file.beginElement("T");
        for (size_t index = 0; index < std::size(texts); ++index)
            file.putAttribute("a" + std::to_string(index), texts[index]);
        file.endElement("T");
    }
    EXPECT_EQ(root.ReadFlash("t.dat"),
              kVersionLine + "<T a0=\"a&lt;b &amp; &quot;c&quot; &gt;\" a1=\"&amp;lt;\" a2=\"&amp;amp;quot;\" a3=\"\" "
                             "a4=\"x=&quot;y&quot; z\"/>\n");
    CADataFile file(FileSystem::FLASH, "t.dat", CADataFile::MODE_READ);
    std::string attributes;
    ASSERT_TRUE(file.findElement("T", attributes));
    for (size_t index = 0; index < std::size(texts); ++index)
    {
        // Three different texts tell the outcomes apart. For a3, which is empty, the result must
        // be the empty text itself and not "default".
        std::string value = "unset";
        EXPECT_TRUE(file.getAttribute(attributes, "a" + std::to_string(index), value, "default"));
        EXPECT_EQ(value, texts[index]);
    }
}

// Walks through nested elements in order. A search goes forward from the position and ends at the
// end tag of the current element, so what it finds depends on the elements entered and left
// before.
TEST(CADataFileFormatTest, AChildBehindTheCurrentElementIsNotFound)
{
    CADataFileTestRoot root;
    CADataFile file = ReadingFile(root, "n.dat", "<A>\n\t<B n=\"1\"/>\n\t<C>\n\t\t<B n=\"2\"/>\n\t</C>\n</A>\n<D/>\n");
    std::string attributes;
    ASSERT_TRUE(file.findElement("A", attributes));
    // D follows the end tag of A: not found, no error bit, the position stays.
    EXPECT_FALSE(file.findElement("D", attributes));
    EXPECT_EQ(file.getErrorFlags(), 0u);
    // From the start it is found, and the position inside A is put back.
    EXPECT_TRUE(file.findElementFromStart("B", attributes));
    EXPECT_EQ(attributes, " n=\"1\"");
    // This works only because the search from the start has left the position in A: C is a child
    // of A, not of B.
    ASSERT_TRUE(file.findElement("C", attributes));
    ASSERT_TRUE(file.findElement("B", attributes));
    EXPECT_EQ(attributes, " n=\"2\"");
    EXPECT_TRUE(file.leaveElement("B"));
    // Leaving needs the current element's name.
    EXPECT_FALSE(file.leaveElement("A"));
    EXPECT_TRUE(file.leaveElement("C"));
    // The first B lies before the position and the second in C, which has been left. The search
    // goes forwards only and meets the end tag of A.
    EXPECT_FALSE(file.findElement("B", attributes));
    EXPECT_TRUE(file.leaveElement("A"));
    // The same search failed while A was current. With A left, D is within reach.
    ASSERT_TRUE(file.findElement("D", attributes));
    EXPECT_TRUE(file.leaveElement("D"));
    // The root is never left.
    EXPECT_FALSE(file.leaveElement("root"));
    // Misses that stop at an end tag, and refused calls to leave, set no bit. Only running into
    // the end of the file would.
    EXPECT_EQ(file.getErrorFlags(), 0u);
}

// EntryList begins with the element name asked for, xp ends with the attribute name asked for, and
// the value of q contains p= with escaped quotes. The right answer is 5; 9 or 7 would show a match
// inside another name or value. Tabs separate as blanks do.
TEST(CADataFileFormatTest, NamesThatBeginOrEndWithAnotherNameAreToldApart)
{
    CADataFileTestRoot root;
    CADataFile file =
        ReadingFile(root, "p.dat", "<EntryList p=\"1\"/>\n<Entry\txp=\"9\" p=\"5\" q=\"p=&quot;7&quot;\"/>\n");
    std::string attributes;
    ASSERT_TRUE(file.findElement("Entry", attributes));
    int32_t value = 0;
    EXPECT_TRUE(file.getIntAttribute(attributes, "p", value, -1));
    EXPECT_EQ(value, 5);
    // x only begins the name xp, so it counts as missing and the output is set to the default.
    EXPECT_FALSE(file.getIntAttribute(attributes, "x", value, -1));
    EXPECT_EQ(value, -1);
}

// An element name matches only when a blank, "/" or ">" follows it, so an element whose name begins
// with the name asked for is passed over, whichever way the element asked for goes on.
TEST(CADataFileFormatTest, AnElementNameMatchesOnlyBeforeABlankASlashOrAClosingBracket)
{
    // One row for each character that may follow the name: blank, tab, "/" and ">". The attribute
    // text is handed out with its leading separator, and it is empty when nothing follows the
    // name.
    const struct
    {
        const char* element;
        const char* attributes;
    } cases[] = {
        {"<Y-Speed p=\"9\"/>\n", " p=\"9\""},
        {"<Y-Speed\tp=\"9\"/>\n", "\tp=\"9\""},
        {"<Y-Speed/>\n", ""},
        {"<Y-Speed>\n</Y-Speed>\n", ""},
    };
    for (const auto& entry : cases)
    {
        CADataFileTestRoot root;
        // The two longer names come first in the file, so a match on the beginning of a name would
        // deliver p="7" instead of the expected text.
        CADataFile file =
            ReadingFile(root, "y.dat", std::string("<Y-SpeedInit p=\"7\"/>\n<Y-Speeds p=\"8\"/>\n") + entry.element);
        std::string attributes = "unset";
        EXPECT_TRUE(file.findElementFromStart("Y-Speed", attributes)) << entry.element;
        EXPECT_EQ(attributes, entry.attributes) << entry.element;
        // "Y-Spee" begins all three element names and must match none of them.
        EXPECT_FALSE(file.findElementFromStart("Y-Spee", attributes)) << entry.element;
    }
}

TEST(CADataFileFormatTest, ReadTextGivesTheTextUpToTheNextTag)
{
    CADataFileTestRoot root;
    CADataFile file = ReadingFile(root, "r.dat", "<A>hello <B/>world</A>tail");
    std::string attributes;
    std::string text;
    ASSERT_TRUE(file.findElement("A", attributes));
    // The position is right behind the start tag of A, so the text runs from there to the "<" of
    // B. Its blank at the end is kept.
    EXPECT_TRUE(file.readText(text));
    EXPECT_EQ(text, "hello ");
    ASSERT_TRUE(file.findElement("B", attributes));
    EXPECT_FALSE(file.readText(text));  // B has no children
    EXPECT_TRUE(file.leaveElement("B"));
    // Leaving B puts the position behind it, so reading goes on with the rest of A's text.
    EXPECT_TRUE(file.readText(text));
    EXPECT_EQ(text, "world");
    EXPECT_TRUE(file.leaveElement("A"));
    EXPECT_FALSE(file.readText(text));  // no further "<"
    EXPECT_EQ(file.getErrorFlags(), uint32_t(CADataFile::ERROR_NOT_FOUND));
    EXPECT_FALSE(file.findElement("A", attributes));
}

TEST(CADataFileFormatTest, MissingPartsSetTheErrorBitsAndGiveTheDefaults)
{
    CADataFileTestRoot root;
    // o holds an object text whose bytes are no JSON.
    CADataFile file = ReadingFile(root, "m.dat", "<A i=\"12abc\" d=\"\" v=\"\" w=\"{q}\" o=\"{o5|{a:1}}\" open=\"x>\n<B>\n");
    std::string attributes;
    // The start tag ends at the first ">", even though that stands in the value of open, which has
    // no closing quote. A is therefore entered and B becomes its child.
    ASSERT_TRUE(file.findElement("A", attributes));

    int32_t number = 0;
    // The leading digits count and the rest is ignored, so "12abc" gives 12 and the answer is
    // true.
    EXPECT_TRUE(file.getIntAttribute(attributes, "i", number, 0));
    EXPECT_EQ(number, 12);
    double real = 0.0;
    // An empty number text gives the default, yet the answer is true and no error bit is set.
    EXPECT_TRUE(file.getDoubleAttribute(attributes, "d", real, 4.5));
    EXPECT_EQ(real, 4.5);
    EXPECT_EQ(file.getErrorFlags(), 0u);
    // An unclosed value leaves the output as it was.
    std::string text = "kept";
    EXPECT_FALSE(file.getAttribute(attributes, "open", text, "default"));
    EXPECT_EQ(text, "kept");

    // An empty text, two texts that give no value and a missing attribute all end alike for a
    // variant: the default and the answer false.
    const struct
    {
        const char* name;
        CAVariant expected;
    } variants[] = {{"v", CAVariant("default")},
                    {"w", CAVariant("default")},
                    {"o", CAVariant("default")},
                    {"none", CAVariant("default")}};
    for (const auto& entry : variants)
    {
        // Starts with a number so that the test can see the default being assigned.
        CAVariant value(5);
        EXPECT_FALSE(file.getVariantAttribute(attributes, entry.name, value, CAVariant("default"))) << entry.name;
        EXPECT_EQ(value, entry.expected) << entry.name;
    }
    uint32_t unsignedValue = 0;
    EXPECT_FALSE(file.getUIntAttribute(attributes, "none", unsignedValue, 77));
    EXPECT_EQ(unsignedValue, 77u);
    EXPECT_EQ(file.getErrorFlags(), uint32_t(CADataFile::ERROR_NOT_FOUND));

    // A end tag that is missing: bits 0 and 1, no position.
    ASSERT_TRUE(file.findElement("B", attributes));
    // The search for the end tag runs to the end of the file, so the position is lost and the
    // search after this one cannot succeed.
    EXPECT_FALSE(file.leaveElement("B"));
    EXPECT_EQ(file.getErrorFlags(), uint32_t(CADataFile::ERROR_NOT_FOUND | CADataFile::ERROR_END_TAG));
    EXPECT_FALSE(file.findElement("C", attributes));

    // A start tag without its ">".
    CADataFile unclosed = ReadingFile(root, "g.dat", "<A x=\"1\"");
    EXPECT_FALSE(unclosed.findElement("A", attributes));
    EXPECT_EQ(unclosed.getErrorFlags(), uint32_t(CADataFile::ERROR_NOT_FOUND));
}

TEST(CADataFileFormatTest, TheVersionElementIsCheckedInModeZeroOnly)
{
    constexpr uint32_t kNotFound = CADataFile::ERROR_NOT_FOUND;
    constexpr uint32_t kVersion = CADataFile::ERROR_VERSION;
    // Each text is read twice, with and without the version check, and the two columns hold what
    // the checking reader must answer. The version is compared exactly, so "1.1 " with its blank
    // is refused.
    const struct
    {
        std::string text;
        bool validInModeZero;
        uint32_t flagsInModeZero;
    } cases[] = {
        {kVersionLine + "<A/>\n", true, 0},
        // Without a version element the file is accepted; the search for it has set bit 0.
        {"<A/>\n", true, kNotFound},
        {"", true, kNotFound},
        {"<DF_VER_INFO DFVer=\"1.0\"/>\n<A/>\n", false, kVersion},
        {"<DF_VER_INFO DFVer=\"1.1 \"/>\n<A/>\n", false, kVersion},
        // A missing attribute counts as the text "error".
        {"<DF_VER_INFO/>\n<A/>\n", false, kVersion | kNotFound},
    };
    for (const auto& entry : cases)
    {
        CADataFileTestRoot root;
        root.WriteFlash("v.dat", entry.text);
        CADataFile checked(FileSystem::FLASH, "v.dat", CADataFile::MODE_READ);
        EXPECT_EQ(checked.isValid(), entry.validInModeZero) << entry.text;
        EXPECT_EQ(checked.getErrorFlags(), entry.flagsInModeZero) << entry.text;
        std::string attributes;
        CADataFile unchecked(FileSystem::FLASH, "v.dat", CADataFile::MODE_READ_NO_VERSION);
        EXPECT_TRUE(unchecked.isValid()) << entry.text;
        EXPECT_EQ(unchecked.getErrorFlags(), 0u) << entry.text;
        // Without the check, A is found whatever version element comes before it. Only the empty
        // text has no A.
        EXPECT_EQ(unchecked.findElement("A", attributes), !entry.text.empty()) << entry.text;
    }
}

TEST(CADataFileFormatTest, AnObjectThatIsNotValidDoesNothing)
{
    CADataFileTestRoot root;
    CADataFile missing(FileSystem::FLASH, "missing.dat", CADataFile::MODE_READ);
    EXPECT_FALSE(missing.isValid());
    std::string attributes;
    std::string text;
    DataFileHeader header;
    EXPECT_FALSE(missing.findElement("A", attributes));
    EXPECT_FALSE(missing.findElementFromStart("A", attributes));
    EXPECT_FALSE(missing.readText(text));
    EXPECT_FALSE(missing.readHeader(header));
    EXPECT_FALSE(missing.setEnciphered());

    // Two ways to get a writer that is not valid. The writing calls on it must still be harmless,
    // as must its destruction at the end of each pass.
    for (int32_t drive : {int32_t(FileSystem::NONE), int32_t(FileSystem::FLASH)})
    {
        // No drive, or a path that leaves the drive: nothing is written anywhere.
        CADataFile file(drive, drive == FileSystem::NONE ? "w.dat" : "../w.dat", CADataFile::MODE_WRITE);
        EXPECT_FALSE(file.isValid());
        file.beginElement("A");
        file.putAttribute("x", "y");
        file.endElement("A");
    }
    // Looks on the drive and also at the path from root.Host, so a file written to the wrong place
    // would be noticed too.
    EXPECT_FALSE(root.FlashExists("w.dat"));
    EXPECT_FALSE(std::filesystem::exists(root.Host("w.dat")));
    CADataFile empty(FileSystem::FLASH, "", CADataFile::MODE_READ);
    EXPECT_FALSE(empty.isValid());
}

TEST(CADataFileFormatTest, ReadingCallsDoNothingOnAWriterAndWritingCallsNothingOnAReader)
{
    CADataFileTestRoot root;
    root.WriteFlash("r.dat", kVersionLine);
    {
        CADataFile writer(FileSystem::FLASH, "w.dat", CADataFile::MODE_WRITE);
        std::string attributes;
        EXPECT_FALSE(writer.findElement("DF_VER_INFO", attributes));
        // An end without a begin does not pop the root.
        writer.endElement("X");
        writer.endElement("X");
        writer.beginElement("A");
        writer.endElement("A");
        CADataFile reader(FileSystem::FLASH, "r.dat", CADataFile::MODE_READ);
        reader.beginElement("B");
        reader.putAttribute("x", "y");
        reader.endElement("B");
        // The writing calls have not moved the reader, which still finds the first element of its
        // file.
        EXPECT_TRUE(reader.findElement("DF_VER_INFO", attributes));
    }
    EXPECT_EQ(root.ReadFlash("w.dat"), kVersionLine + "<A/>\n");
    // Destroying the reader must not write anything, so its file keeps the same bytes and has no
    // trace of B.
    EXPECT_EQ(root.ReadFlash("r.dat"), kVersionLine);
}
