/*
 * Tests the enciphered form of data files through CADataFile: writing, reading back, refusing
 * damaged bytes, telling plain from enciphered files, and the key file. A CADataFileTestRoot
 * supplies the drive and, where a test sets one, the key. What a writer leaves there is compared
 * with DataFileTestData::Encipher, and bytes put there by hand are read with a CADataFile. A
 * writer puts its file out only when it is destroyed, so writers live in an inner block or inside
 * WriteFiller.
 */
#include "CAAesCipher.h"
#include "CADataFile.h"
#include "CADataFileTestRoot.h"
#include "DataFileFixture.h"
#include "DataFileHeader.h"
#include "DataFileKey.h"
#include "DataFileTestData.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// A file of exactly length bytes of plain text: the version element and one element with filler.
std::string FillerOf(size_t length)
{
    // The frame takes 37 bytes, so length 37 gives an empty filler and 128 gives 91 letters. A
    // smaller length would wrap the unsigned subtraction and make std::string throw.
    const size_t frame = std::string("<DF_VER_INFO DFVer=\"1.1\"/>\n<X v=\"\"/>\n").size();
    return std::string(length - frame, 'f');
}

// The file is complete when this returns, because the local CADataFile is destroyed here. The form
// has to be chosen before the first element is written.
void WriteFiller(const std::string& path, const std::string& filler, bool encipher)
{
    CADataFile file(FileSystem::FLASH, path, CADataFile::MODE_WRITE);
    if (encipher)
    {
        EXPECT_TRUE(file.setEnciphered());
    }
    file.beginElement("X");
    file.putAttribute("v", filler);
    file.endElement("X");
}

// The flags are compared as a whole, so a second bit beside ERROR_DECIPHER fails too. A refused
// file must hand out nothing, neither from the current position nor from the start nor as a
// header.
void ExpectRefused(CADataFile& file, const std::string& what)
{
    EXPECT_FALSE(file.isValid()) << what;
    EXPECT_EQ(file.getErrorFlags(), uint32_t(CADataFile::ERROR_DECIPHER)) << what;
    std::string attributes;
    DataFileHeader header;
    EXPECT_FALSE(file.findElement("X", attributes)) << what;
    EXPECT_FALSE(file.findElementFromStart("DF_VER_INFO", attributes)) << what;
    EXPECT_FALSE(file.readHeader(header)) << what;
}
}  // namespace

TEST(CADataFileCipherTest, AnEncipheredFileIsThePlainTextUnderTheKey)
{
    CADataFileTestRoot root;
    root.SetKey(DataFileTestData::Key());
    {
        CADataFile file(FileSystem::FLASH, "fixture.dat", CADataFile::MODE_WRITE);
        ASSERT_TRUE(file.setEnciphered());
        EXPECT_TRUE(file.isEnciphered());
        DataFileFixture::Write(file);
    }
    const std::string expected = DataFileTestData::Encipher(DataFileFixture::Text(), DataFileTestData::Key());
    ASSERT_TRUE(DataFileTestData::HasMark(expected));
    EXPECT_EQ(root.ReadFlash("fixture.dat"), expected);
}

TEST(CADataFileCipherTest, AHandEncipheredFileReadsAsItsItems)
{
    CADataFileTestRoot root;
    root.SetKey(DataFileTestData::Key());
    root.WriteFlash("fixture.dat", DataFileTestData::Encipher(DataFileFixture::Text(), DataFileTestData::Key()));
    CADataFile file(FileSystem::FLASH, "fixture.dat", CADataFile::MODE_READ);
    ASSERT_TRUE(file.isValid());
    EXPECT_TRUE(file.isEnciphered());
    // A reader takes the form from the file's bytes, so asking for it is refused even though the
    // file is enciphered.
    EXPECT_FALSE(file.setEnciphered());
    DataFileFixture::ExpectItems(file);
}

// The lengths lie on both sides of block and chunk edges. 111 is padded to 112 and 127 to 128,
// exactly one chunk; 128 becomes 144, so its second chunk is nothing but padding.
TEST(CADataFileCipherTest, EveryLengthAroundTheReadChunksReadsBack)
{
    CADataFileTestRoot root;
    root.SetKey(DataFileTestData::Key());
    // The reader deciphers 128 bytes at a time, the last chunk with its padding removed.
    for (size_t length : {37u, 111u, 112u, 127u, 128u, 129u, 255u, 256u, 257u, 1000u, 4096u})
    {
        const std::string filler = FillerOf(length);
        WriteFiller("c.dat", filler, true);
        EXPECT_EQ(root.ReadFlash("c.dat").size(), (length / 16 + 1) * 16) << length;
        CADataFile file(FileSystem::FLASH, "c.dat", CADataFile::MODE_READ);
        ASSERT_TRUE(file.isValid()) << length;
        std::string attributes;
        std::string value;
        ASSERT_TRUE(file.findElement("X", attributes)) << length;
        EXPECT_TRUE(file.getAttribute(attributes, "v", value, ""));
        EXPECT_EQ(value, filler) << length;
    }
}

TEST(CADataFileCipherTest, DamagedFilesAndAWrongKeyAreRefused)
{
    CADataFileTestRoot root;
    root.SetKey(DataFileTestData::Key());
    WriteFiller("good.dat", FillerOf(300), true);
    const std::string good = root.ReadFlash("good.dat");
    // 300 bytes are padded to (18 + 1) * 16 = 304, which is read as chunks of 128, 128 and 48.
    ASSERT_EQ(good.size(), 304u);

    std::string flippedLast = good;
    flippedLast.back() = static_cast<char>(flippedLast.back() ^ 0x01);
    // Cutting off whole blocks leaves a valid length, so only the padding can show the loss: the
    // shortened texts end in a filler "f" (102) or, for the first block alone, in "V" (86), both
    // outside 1 to 16.
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one byte short", good.substr(0, good.size() - 1)},
        {"one block short", good.substr(0, good.size() - 16)},
        {"one chunk short", good.substr(0, good.size() - 128)},
        {"only the first block", good.substr(0, 16)},
        {"last byte changed", flippedLast},
        {"a block of zeros added", good + std::string(16, '\0')},
        {"a byte added", good + "x"},
        // Well enciphered and padded, but no data file begins so: what another key's garbage looks like.
        {"deciphers to no data file",
         DataFileTestData::Encipher("\xc3\xa9<DF_VER_INFO DFVer=\"1.1\"/>\n", DataFileTestData::Key())},
    };
    for (const auto& entry : cases)
    {
        root.WriteFlash("bad.dat", entry.bytes);
        CADataFile file(FileSystem::FLASH, "bad.dat", CADataFile::MODE_READ);
        ExpectRefused(file, entry.what);
    }

    CADataFileTestRoot other;
    other.SetKey(DataFileTestData::OtherKey());
    // The bytes are the same as in good.dat above, so the key is the only difference.
    other.WriteFlash("good.dat", good);
    CADataFile file(FileSystem::FLASH, "good.dat", CADataFile::MODE_READ);
    ExpectRefused(file, "another key");
}

TEST(CADataFileCipherTest, OnlyTheFirstSixteenBytesDecideTheForm)
{
    CADataFileTestRoot root;
    root.SetKey(DataFileTestData::Key());
    // A Latin-1 text behind the first 16 bytes: a plain file.
    root.WriteFlash("plain.dat", "<DF_VER_INFO DFVer=\"1.1\"/>\n<X v=\"caf\xe9\"/>\n");
    CADataFile plain(FileSystem::FLASH, "plain.dat", CADataFile::MODE_READ);
    ASSERT_TRUE(plain.isValid());
    EXPECT_FALSE(plain.isEnciphered());
    std::string attributes;
    std::string value;
    ASSERT_TRUE(plain.findElement("X", attributes));
    EXPECT_TRUE(plain.getAttribute(attributes, "v", value, ""));
    EXPECT_EQ(value, "caf\xe9");

    // The same byte at position 15: taken as enciphered, and no cipher text.
    root.WriteFlash("marked.dat", "<X v=\"0123456\xe9\"/>\n");
    CADataFile marked(FileSystem::FLASH, "marked.dat", CADataFile::MODE_READ);
    // The form is still reported as enciphered although the file is refused. Its 18 bytes are not
    // a whole number of 16-byte blocks.
    EXPECT_TRUE(marked.isEnciphered());
    ExpectRefused(marked, "marked plain text");
}

TEST(CADataFileCipherTest, TheKeyFileIsMadeOnceAndKeptPrivate)
{
    CADataFileTestRoot root;
    const std::string keyPath = DataFileKey::HostPath();
    ASSERT_EQ(keyPath, root.Host(DataFileKey::FILE_NAME));
    // Setting up the root makes no key. The first enciphered write does, which is why the file
    // must be absent here and present after WriteFiller.
    EXPECT_FALSE(std::filesystem::exists(keyPath));
    WriteFiller("a.dat", "secret text", true);
    const std::string key = root.Read(DataFileKey::FILE_NAME);
    ASSERT_EQ(key.size(), DataFileKey::KEY_BYTES);
    struct stat info = {};
    ASSERT_EQ(::stat(keyPath.c_str(), &info), 0);
    // The mask 0777 removes the file type bits from st_mode. What remains must be reading and
    // writing for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The key enciphers the first block of every data file into a marked block.
    EXPECT_TRUE(DataFileTestData::HasMark(DataFileTestData::Encipher("<DF_VER_INFO DFV", key)));
    EXPECT_EQ(root.ReadFlash("a.dat"),
              DataFileTestData::Encipher("<DF_VER_INFO DFVer=\"1.1\"/>\n<X v=\"secret text\"/>\n", key));

    WriteFiller("b.dat", "more", true);
    // A second write has to use the key that exists; a new one would make a.dat unreadable.
    EXPECT_EQ(root.Read(DataFileKey::FILE_NAME), key);
    CADataFile file(FileSystem::FLASH, "b.dat", CADataFile::MODE_READ);
    EXPECT_TRUE(file.isValid());
}

TEST(CADataFileCipherTest, WithoutAUsableKeyTheOldFileStays)
{
    CADataFileTestRoot root;
    root.SetKey("too short");
    WriteFiller("k.dat", "old", false);
    const std::string old = root.ReadFlash("k.dat");
    // setEnciphered answers true inside WriteFiller even with this key. The failure takes effect
    // when the writer closes, and it must cost neither the old file nor leave a temporary one
    // behind.
    WriteFiller("k.dat", "new", true);
    EXPECT_EQ(root.ReadFlash("k.dat"), old);
    EXPECT_FALSE(root.FlashExists("k.dat.tmp"));

    // Two whole blocks, so the length is not what refuses the file.
    root.WriteFlash("e.dat", std::string(32, '\x80'));
    CADataFile file(FileSystem::FLASH, "e.dat", CADataFile::MODE_READ);
    ExpectRefused(file, "no key");
}
