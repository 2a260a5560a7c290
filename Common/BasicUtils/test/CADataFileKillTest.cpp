#include "CADataFile.h"
#include "CADataFileTestRoot.h"
#include "CAVariant.h"
#include "DataFileKey.h"
#include "DataFileTestData.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>

namespace
{
constexpr int kEntries = 2000;

// One generation of the file's content: every entry carries the generation in its value, so that a
// file mixed from two generations would show.
void WriteGeneration(int generation)
{
    CADataFile file(FileSystem::FLASH, "kill/data.dat", CADataFile::MODE_WRITE);
    // Every second generation is enciphered, so that a rename between the two forms is covered too.
    if (generation % 2 == 1)
        file.setEnciphered();
    file.beginElement("Entries");
    for (int index = 0; index < kEntries; ++index)
    {
        file.beginElement("Entry");
        file.putIntAttribute("n", index);
        file.putVariantAttribute("p", CAVariant("generation " + std::to_string(generation)));
        file.endElement("Entry");
    }
    file.endElement("Entries");
}

// The generation of a whole file, or -1 when any entry is missing or of another generation.
int GenerationOf()
{
    CADataFile file(FileSystem::FLASH, "kill/data.dat", CADataFile::MODE_READ);
    std::string attributes;
    if (!file.isValid() || !file.findElement("Entries", attributes))
        return -1;
    int generation = -2;
    int count = 0;
    while (file.findElement("Entry", attributes))
    {
        int32_t index = -1;
        CAVariant value;
        file.getIntAttribute(attributes, "n", index, -1);
        file.getVariantAttribute(attributes, "p", value, CAVariant());
        const std::string text = value.GetString();
        const int found = text.rfind("generation ", 0) == 0 ? std::stoi(text.substr(11)) : -1;
        if (index != count || found < 0 || (generation != -2 && found != generation))
            return -1;
        generation = found;
        ++count;
        file.leaveElement("Entry");
    }
    return count == kEntries && file.leaveElement("Entries") && file.getErrorFlags() == 0 ? generation : -1;
}
}  // namespace

// A writer process killed at random moments, over and over: the file is always one generation whole,
// the last one finished before the kill or the one before it.
TEST(CADataFileKillTest, AKilledWriterLeavesTheOldOrTheNewFileWhole)
{
    CADataFileTestRoot root;
    root.SetKey(DataFileTestData::Key());
    FileSystem::mkdir(FileSystem::FLASH, "kill");
    WriteGeneration(0);
    WriteGeneration(1);
    const std::string enciphered = root.ReadFlash("kill/data.dat");
    WriteGeneration(0);
    const std::string plain = root.ReadFlash("kill/data.dat");
    ASSERT_TRUE(DataFileTestData::HasMark(enciphered));
    ASSERT_FALSE(DataFileTestData::HasMark(plain));

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(0, 10000);
    int sawTemporary = 0;
    for (int round = 0; round < 40; ++round)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The child only writes, alternating the two generations, until it is killed.
            for (int generation = 1;; generation ^= 1)
                WriteGeneration(generation);
        }
        ::usleep(static_cast<useconds_t>(delay(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string bytes = root.ReadFlash("kill/data.dat");
        EXPECT_TRUE(bytes == plain || bytes == enciphered) << "round " << round << ", " << bytes.size() << " bytes";
        const int generation = GenerationOf();
        EXPECT_EQ(generation, bytes == plain ? 0 : 1) << "round " << round;
        sawTemporary += root.FlashExists("kill/data.dat.tmp") ? 1 : 0;
    }
    RecordProperty("KillsDuringAWrite", sawTemporary);

    // A half-written temporary file of a killed writer does not stand in the way of the next write.
    WriteGeneration(1);
    EXPECT_EQ(root.ReadFlash("kill/data.dat"), enciphered);
    EXPECT_FALSE(root.FlashExists("kill/data.dat.tmp"));
}
