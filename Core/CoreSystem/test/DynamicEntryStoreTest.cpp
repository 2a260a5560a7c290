#include "DynamicEntryStore.h"
#include "FileSystemForcedLines.h"
#include "FileSystemTestRoot.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const char* const DYNAMIC_FILE = "FLASH/VersInfoDyn.txt";

struct Triple
{
    std::string prefix;
    std::string key;
    std::string value;
};

std::string FileText(const std::vector<Triple>& entries, size_t count)
{
    std::string text = std::to_string(count) + "\n";
    for (const Triple& entry : entries)
        text += entry.prefix + "\n" + entry.key + "\n" + entry.value + "\n";
    return text;
}

std::string FileText(const std::vector<Triple>& entries)
{
    return FileText(entries, entries.size());
}

std::string Looked(const DynamicEntryStore& store, const std::string& prefix, const std::string& key)
{
    std::string value = "<none>";
    store.Lookup(prefix, key, value);
    return value;
}

class DynamicEntryStoreTest : public ::testing::Test
{
protected:
    FileSystemTestRoot root;
    PanicRecorder panics;
};
}  // namespace

TEST_F(DynamicEntryStoreTest, OnlyClaimedAndNewEntriesSurviveVerification)
{
    root.Write(DYNAMIC_FILE, FileText({{"P5162K_Local", "Type", "P5162K"},
                                       {"P5163K_Local", "Type", "P5163K"},
                                       {"P5162K_Local", "Nick", "left"}}));
    DynamicEntryStore store;
    store.Load();
    // Read but not claimed: not there yet.
    EXPECT_EQ("<none>", Looked(store, "P5162K_Local", "Type"));
    store.Claim("P5162K_Local");
    EXPECT_EQ("P5162K", Looked(store, "P5162K_Local", "Type"));
    EXPECT_EQ("left", Looked(store, "P5162K_Local", "Nick"));
    // A stored value is kept; a new one waits in the pending table, and nothing is written before the end.
    EXPECT_EQ("P5162K", store.InitDynamicValue("P5162K_Local", "Type", "P5160K"));
    EXPECT_EQ("P5147K", store.InitDynamicValue("P5147K_Local", "Type", "P5147K"));
    EXPECT_EQ("P5147K", Looked(store, "P5147K_Local", "Type"));
    store.StoreDynamicValue("P5162K_Local", "Nick", "right");
    EXPECT_EQ(FileText({{"P5162K_Local", "Type", "P5162K"},
                        {"P5163K_Local", "Type", "P5163K"},
                        {"P5162K_Local", "Nick", "left"}}),
              root.Read(DYNAMIC_FILE));

    // The unclaimed entry of the core that did not come is dropped; its slot takes the pending default.
    store.VerifyInfo();
    EXPECT_TRUE(store.IsVerified());
    EXPECT_EQ(FileText({{"P5162K_Local", "Type", "P5162K"},
                        {"P5147K_Local", "Type", "P5147K"},
                        {"P5162K_Local", "Nick", "right"}}),
              root.Read(DYNAMIC_FILE));
    EXPECT_EQ("<none>", Looked(store, "P5163K_Local", "Type"));

    // From now on each change is written at once, and defaults are no longer taken.
    store.StoreDynamicValue("P5147K_Local", "Type", "P5110K");
    store.StoreDynamicValue("P5110K_Local", "Type", "P5110K");
    EXPECT_EQ(FileText({{"P5162K_Local", "Type", "P5162K"},
                        {"P5147K_Local", "Type", "P5110K"},
                        {"P5162K_Local", "Nick", "right"},
                        {"P5110K_Local", "Type", "P5110K"}}),
              root.Read(DYNAMIC_FILE));
    store.InitDynamicValue("P5111K_Local", "Type", "P5111K");
    EXPECT_EQ(std::vector<std::string>{"InitDynamicValue: init no longer allowed"}, panics.Texts());
}

TEST_F(DynamicEntryStoreTest, FileReadsAtMostTheTableAndSkipsUnusableEntries)
{
    std::vector<Triple> twenty;
    for (int index = 0; index < 20; ++index)
        twenty.push_back({"Core" + std::to_string(index), "Type", "P51" + std::to_string(10 + index) + "K"});
    root.Write(DYNAMIC_FILE, FileText(twenty));
    {
        DynamicEntryStore store;
        store.Load();
        for (const Triple& entry : twenty)
            store.Claim(entry.prefix);
        store.VerifyInfo();
        EXPECT_EQ(FileText(std::vector<Triple>(twenty.begin(), twenty.begin() + 14)), root.Read(DYNAMIC_FILE));
    }

    // An empty prefix line and a key line too long for its field lose their entry; a long value is cut;
    // a count beyond the lines reads what is there.
    FileSystemForcedLines lines;
    root.Write(DYNAMIC_FILE, FileText({{"", "Type", "P5110K"},
                                       {"Core1", "KeyOfSixteenChar", "P5111K"},
                                       {"Core2", "Type", std::string(35, 'v')}},
                                      9));
    DynamicEntryStore store;
    store.Load();
    store.Claim("Core1");
    store.Claim("Core2");
    EXPECT_EQ(std::string(30, 'v'), Looked(store, "Core2", "Type"));
    EXPECT_EQ((std::vector<std::string>{"VersInfoDyn.txt: empty or too long prefix or key line, entry 0 skipped",
                                        "VersInfoDyn.txt: empty or too long prefix or key line, entry 1 skipped"}),
              lines.Get());
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(DynamicEntryStoreTest, FieldsThatDoNotFitAreRefusedWholeAndLineEndsDropped)
{
    DynamicEntryStore store;
    const struct
    {
        std::string prefix;
        std::string key;
        std::string value;
        std::string panic;  // empty: stored
    } cases[] = {
        {std::string(20, 'p'), std::string(15, 'k'), std::string(30, 'v'), ""},
        {std::string(21, 'p'), "Type", "P5110K",
         "StoreDynamicValue: key: " + std::string(19, ' ') + std::string(21, 'p') + ", invalid prefix length"},
        {"Core", std::string(16, 'k'), "P5110K",
         "StoreDynamicValue: key: " + std::string(24, ' ') + std::string(16, 'k') + ", invalid length"},
        {"Core", "Type", std::string(31, 'v'), "StoreDynamicValue: key: " + std::string(36, ' ') +
                                                   "Type, invalid value length: 31"},
    };
    for (const auto& each : cases)
    {
        const size_t before = panics.Texts().size();
        store.StoreDynamicValue(each.prefix, each.key, each.value);
        const std::vector<std::string> texts = panics.Texts();
        if (each.panic.empty())
        {
            EXPECT_EQ(before, texts.size());
            EXPECT_EQ(each.value, Looked(store, each.prefix, each.key));
        }
        else
        {
            ASSERT_EQ(before + 1, texts.size());
            EXPECT_EQ(each.panic, texts.back());
            EXPECT_EQ("<none>", Looked(store, each.prefix.substr(0, 20), each.key.substr(0, 15)));
        }
    }
    store.StoreDynamicValue("Core", "Nick", "two\nlines\r");
    EXPECT_EQ("twolines", Looked(store, "Core", "Nick"));
}

TEST_F(DynamicEntryStoreTest, FullTablesPanic)
{
    DynamicEntryStore store;
    for (int index = 0; index < DynamicEntryStore::ENTRY_COUNT; ++index)
        store.StoreDynamicValue("Core" + std::to_string(index), "Type", "P5110K");
    EXPECT_TRUE(panics.Texts().empty());
    store.StoreDynamicValue("Core99", "Type", "P5110K");
    EXPECT_EQ(std::vector<std::string>{"StoreDynamicValue: couldn't find free entry"}, panics.Texts());

    // Two loaded entries claimed: two of the fourteen defaults find no slot.
    root.Write(DYNAMIC_FILE, FileText({{"Old1", "Type", "P5111K"}, {"Old2", "Type", "P5112K"}}));
    DynamicEntryStore loaded;
    loaded.Load();
    loaded.Claim("Old1");
    loaded.Claim("Old2");
    for (int index = 0; index < DynamicEntryStore::ENTRY_COUNT; ++index)
        loaded.StoreDynamicValue("Core" + std::to_string(index), "Type", "P5110K");
    loaded.VerifyInfo();
    EXPECT_EQ("VerifyInfo: couldn't store default values", panics.Texts().back());
    loaded.StoreDynamicValue("Core99", "Type", "P5110K");
    EXPECT_EQ("StoreDynamicValue: couldn't find free entry", panics.Texts().back());
}

TEST_F(DynamicEntryStoreTest, DumpListsTheStoredEntriesInFields)
{
    root.Write(DYNAMIC_FILE, FileText({{"Gone", "Type", "P5111K"}, {"P5162K_Local", "Type", "P5162K"}}));
    DynamicEntryStore store;
    store.Load();
    store.Claim("P5162K_Local");
    FileSystemForcedLines lines;
    store.Dump();
    EXPECT_EQ((std::vector<std::string>{"Version Info Dynamic Entries:",
                                        "Idx Prefix               Key             Value",
                                        std::string(55, '-'),
                                        "1   P5162K_Local         Type            P5162K" + std::string(25, ' ')}),
              lines.Get());
}
