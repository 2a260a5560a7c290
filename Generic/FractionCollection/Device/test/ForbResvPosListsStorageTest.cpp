#include "FC_ForbiddenReserved.h"
#include "FileSystemTestRoot.h"
#include "ForbResvPosList.h"
#include "ForbResvPosLists.h"
#include "NVRAMHandler.h"
#include "NVRAMTestCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
// A hosted core whose non-volatile memory (written at once) outlasts a restart in the same root, with
// its three forbidden-list items; the constructor runs the INIT phases, the destructor the DEINIT phases.
class ListCore : public NVRAMTestCore
{
public:
    ListCore() : NVRAMTestCore("FractionListCore", 7, "01.00", FirstStart::DECIDED_ANEW)
    {
        for (int32_t item = 1; item <= 3; ++item)
            items.push_back(Allocate("Forb" + std::to_string(item), ForbResvPosLists::ITEM_SIZE, nullptr, 0));
        Init(1, 6);
    }
    ~ListCore() { DeInit(1, 6); }
    ListCore(const ListCore&) = delete;
    ListCore& operator=(const ListCore&) = delete;

    // The body runs in the core with the core's lists on its items.
    void WithLists(const std::function<void(ForbResvPosLists&)>& body)
    {
        Run([&] {
            ForbResvPosLists lists(FC_ForbiddenReserved::FORBIDDEN);
            lists.setItems(items);
            body(lists);
        });
    }

    std::vector<int32_t> items;
};

int32_t add(ForbResvPosLists& lists, std::vector<int32_t> values)
{
    int32_t arguments[ForbResvPosLists::ARGUMENT_COUNT] = {};
    for (size_t index = 0; index < values.size(); ++index)
        arguments[index] = values[index];
    return lists.addFromArguments(arguments);
}
}  // namespace

TEST(ForbResvPosListsStorageTest, ARestartedCoreLoadsWhatTheLastSaveWrote)
{
    FileSystemTestRoot root;
    std::vector<std::string> saved;
    {
        ListCore core;
        core.WithLists([&](ForbResvPosLists& lists) {
            ASSERT_EQ(add(lists, {7, 2, 1, 1, 2, 0, 3, 0, 9}), 0);
            ASSERT_EQ(add(lists, {-1, 3, 1, 1, 1, 2, 0}), 0);
            ASSERT_EQ(add(lists, {7, 4, 1, 1, 1, 0, 4}), 0);
            ASSERT_EQ(add(lists, {7, 5, 0, 0, 0, 0, 205}), 0);
            ASSERT_EQ(add(lists, {2, 5, 1, 1, 1, 3, 4}), 0);
            ASSERT_EQ(add(lists, {2, 1, 1, 1, 3}), 0);
            ASSERT_EQ(add(lists, {3, 1, 1, 1, 4}), 0);
            lists.clear(3);
            lists.save();
            saved = lists.queryLines("FRACCOL_FORBIDDEN", false, 0);
            for (const auto& list : lists.getLists())
                EXPECT_TRUE(list.second->isSaved());
        });
    }
    ASSERT_EQ(saved.size(), 8u);
    {
        ListCore core;
        core.WithLists([&](ForbResvPosLists& lists) {
            lists.load();
            EXPECT_EQ(lists.queryLines("FRACCOL_FORBIDDEN", false, 0), saved);
            EXPECT_EQ(lists.getLists().count(3), 0u);
            // The area's bytes: list -1 first, its header then its row entry, big-endian.
            uint8_t area[ForbResvPosLists::ITEM_SIZE] = {};
            ASSERT_TRUE(NVRAMHandler::instanceForCore()->read(core.items[0], area, sizeof area));
            const std::vector<uint8_t> head = {6, 0xFF, 0xFF, 3, 0, 1, 0, 1, 0, 1, 0, 2, 0, 0, 6, 0, 2, 5};
            EXPECT_EQ(std::vector<uint8_t>(area, area + head.size()), head);
            // Clearing every list and saving leaves nothing for the next start.
            lists.clear(0);
            lists.save();
        });
    }
    {
        ListCore core;
        core.WithLists([&](ForbResvPosLists& lists) {
            lists.load();
            EXPECT_TRUE(lists.getLists().empty());
        });
    }
}

TEST(ForbResvPosListsStorageTest, LoadingADamagedAreaStopsAtItsEnd)
{
    FileSystemTestRoot root;
    ListCore core;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t lists;
        size_t entries;
    };
    // An area of entry bytes without end (its first byte starts an entry); a header cut by the area's end;
    // a second list of unit entries up to the end, whose last is cut.
    std::vector<uint8_t> endless(360, 5);
    std::vector<uint8_t> cutHeader(360, 0);
    cutHeader[358] = 6;
    cutHeader[359] = 1;
    std::vector<uint8_t> unitThenHeader(360, 0);
    unitThenHeader[0] = 6;
    unitThenHeader[2] = 1;
    const uint8_t unit[] = {1, 0, 1, 0, 1, 0, 1};
    std::copy(unit, unit + 7, unitThenHeader.begin() + 3);
    unitThenHeader[10] = 6;
    unitThenHeader[12] = 2;
    for (size_t at = 13; at < unitThenHeader.size(); at += 7)
        std::copy(unit, unit + std::min<size_t>(7, unitThenHeader.size() - at), unitThenHeader.begin() + at);
    const Case cases[] = {
        {"endless", endless, 1, 32},
        {"cut header", cutHeader, 0, 0},
        {"cut entry", unitThenHeader, 2, 50},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        core.Run([&] {
            for (size_t item = 0; item < 3; ++item)
                ASSERT_TRUE(NVRAMHandler::instanceForCore()->write(
                    core.items[item], entry.bytes.data() + item * ForbResvPosLists::ITEM_SIZE,
                    ForbResvPosLists::ITEM_SIZE));
        });
        core.WithLists([&](ForbResvPosLists& lists) {
            lists.load();
            EXPECT_EQ(lists.getLists().size(), entry.lists);
            size_t entries = 0;
            for (const auto& list : lists.getLists())
                entries += list.second->getEntries().size();
            EXPECT_EQ(entries, entry.entries);
        });
    }
}

// Each addition and removal reaches the memory by itself: a core that ends without saving the lists
// (a stop of the program has no DEINIT phases) leaves them as the last change made them.
TEST(ForbResvPosListsStorageTest, EveryChangeIsKeptWithoutASave)
{
    FileSystemTestRoot root;
    struct Step
    {
        const char* name;
        std::function<void(ForbResvPosLists&)> change;
        std::vector<int16_t> lists;
    };
    const Step steps[] = {
        {"add a position", [](ForbResvPosLists& lists) { EXPECT_EQ(add(lists, {1, 5, 1, 1, 1, 2, 3, 0, 0}), 0); }, {1}},
        {"add a second list", [](ForbResvPosLists& lists) { EXPECT_EQ(add(lists, {4, 1, 1, 1, 2}), 0); }, {1, 4}},
        {"clear one list", [](ForbResvPosLists& lists) { lists.clear(1); }, {4}},
        {"clear every list", [](ForbResvPosLists& lists) { lists.clear(0); }, {}},
    };
    std::vector<int16_t> before;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        ListCore core;
        core.WithLists([&](ForbResvPosLists& lists) {
            lists.load();
            std::vector<int16_t> loaded;
            for (const auto& list : lists.getLists())
                loaded.push_back(list.first);
            EXPECT_EQ(loaded, before);
            step.change(lists);
        });
        before = step.lists;
    }
    ListCore core;
    core.WithLists([&](ForbResvPosLists& lists) {
        lists.load();
        EXPECT_TRUE(lists.getLists().empty());
    });
}
