#include "FileSystemForcedLines.h"
#include "FunctionProcess.h"
#include "MoccaTestSupport.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "SignalHandle.h"
#include "StoreTTLineNVSignal.h"
#include "TTStorage.h"
#include "TimeTableSignals.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint16_t WIDTH = 10;
constexpr size_t BLOCK = WIDTH + TTStorage::HEADER_SIZE;
const std::string FREE_LINE = "EMPTY!(========)";

using Owned = std::unique_ptr<TotabSignal, void (*)(TotabSignal*)>;

TotabSignal* instruction(const char* mnemonic, int32_t token = 5)
{
    auto* nested = new TotabSignal(token);
    nested->setMnemonic(mnemonic);
    return nested;
}

// An "AT 1.50,'<mnemonic>'" entry with its nested instruction.
Owned entry(const char* mnemonic)
{
    auto* at = new TotabSignal(11300);
    at->setMnemonic("AT");
    auto time = std::make_unique<ParElemFixed>(FixedPoint(std::string("1.50")), ParElem::DIR_IN, false, 2, false, 2);
    time->setNext(std::make_unique<ParElemInstr>(instruction(mnemonic), ParElem::DIR_IN, false, 4, false));
    at->setArgList(std::move(time));
    return {at, [](TotabSignal* signal) { signal->free(); }};
}

std::string block(int32_t handle)
{
    std::string bytes(BLOCK, '\0');
    EXPECT_TRUE(NvBlockStore::installed()->read("TT_" + std::to_string(handle), bytes.data(), BLOCK));
    return bytes;
}

// Runs body in a process that plays the Parser: the storage's requests come to its own pid.
void asParser(const std::function<void(int32_t)>& body)
{
    FunctionProcess process("TTStorageTestParser", [&] { body(OSUtil::GetCurrentPid()); });
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); }));
}

// The store request sent, answered with bytes as the Parser would.
SignalHandle<StoreTTLineNVSignal> compressed(const std::string& bytes)
{
    SignalHandle<StoreTTLineNVSignal> request = ReceiveSignal<StoreTTLineNVSignal>(OSUtil::RECEIVE_NO_WAIT);
    if (request != nullptr)
        request->setBytes(bytes);
    return request;
}

TTStorage allocated(int32_t lines)
{
    TTStorage storage;
    storage.setNvEnabled(true);
    storage.allocate(WIDTH, lines);
    storage.deleteAllLines();
    return storage;
}

TEST(TTStorageTest, LinesStartFreeAndAnEntryGoesThroughTheParserIntoItsLine)
{
    MemoryNvStore store;
    asParser([](int32_t self) {
        TTStorage storage = allocated(2);
        EXPECT_EQ(block(1), FREE_LINE);
        EXPECT_EQ(block(2), FREE_LINE);
        auto at = entry("ppmp:divo");
        TotabSignal parent;
        ASSERT_EQ(storage.storeEntry(150, *at, false, self, &parent),
                  TTStorage::Store::PENDING);
        SignalHandle<StoreTTLineNVSignal> answer = compressed(std::string("\x07\x00\x2A", 3));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->getEntryTime(), 150);
        EXPECT_EQ(answer->getParentSignal(), &parent);
        (void)answer->releaseParentSignal(self);
        EXPECT_NE(answer->getTotab(), at->getInstr(1, 0)) << "the request carries a copy";
        ASSERT_TRUE(storage.writeLine(*answer));
        EXPECT_EQ(block(1), std::string("N@\x96\x00\x00\x00\x07\x00\x2A\0\0\0\0\0\0\0", BLOCK));
        EXPECT_FALSE(storage.isDeprecated("PPMP:DIVO", 150));

        // The "AT:" form makes a 'd' line; the same key keeps its line.
        ASSERT_EQ(storage.storeEntry(150, *at, true, self, nullptr), TTStorage::Store::PENDING);
        answer = compressed("\x01\x02");
        ASSERT_TRUE(storage.writeLine(*answer));
        EXPECT_EQ(block(1).substr(0, 8), std::string("d@\x96\x00\x00\x00\x01\x02", 8));
        EXPECT_TRUE(storage.isDeprecated("PPMP:DIVO", 150));
        EXPECT_EQ(storage.freeLines(), 1u);
        EXPECT_EQ(storage.dumpLines(), "TSTR : 2 lines needs 32 bytes of NV-RAM\n"
                                       "[PPMP:DIVO,150] -> (1,16) : PPMP:DIVO 'd@...'\n"
                                       "[~~EMPTY~~,4294967295] -> (2,16) : NOP 'EM...'\n");

        // Deleting frees the line again.
        EXPECT_FALSE(storage.deleteLine("PPMP:DIVO", 151));
        EXPECT_TRUE(storage.deleteLine("ppmp:divo", 150));
        EXPECT_EQ(block(1), FREE_LINE);
        EXPECT_EQ(storage.freeLines(), 2u);
    });
}

// A kept block that holds neither a free nor a used line (a damaged copy) becomes a free line and is
// named; a zero-filled block (a new one) and a free line are taken silently.
TEST(TTStorageTest, ABlockThatHoldsNoLineIsNamedAndStartsFree)
{
    MemoryNvStore store;
    ASSERT_TRUE(store.write("TT_1", std::string(BLOCK, '\0').data(), BLOCK));
    ASSERT_TRUE(store.write("TT_2", ("x@" + std::string(BLOCK - 2, '?')).data(), BLOCK));
    ASSERT_TRUE(store.write("TT_3", FREE_LINE.data(), BLOCK));
    FileSystemForcedLines lines;
    asParser([](int32_t self) {
        TTStorage storage;
        storage.setNvEnabled(true);
        storage.allocate(WIDTH, 3);
        // The blocks are looked at once the memory has started, when the lines are loaded.
        EXPECT_EQ(0, storage.loadLines(self));
        for (int32_t handle = 1; handle <= 3; ++handle)
            EXPECT_EQ(block(handle), FREE_LINE) << handle;
    });
    EXPECT_EQ(std::vector<std::string>{"TTStorage: NV-RAM block TT_2 is not read, it holds no time-table line; "
                                       "the line starts free"},
              lines.Get());
}

TEST(TTStorageTest, AnEntryWithoutALineOrTooLongForItIsRefusedAndNothingIsCut)
{
    MemoryNvStore store;
    asParser([](int32_t self) {
        TTStorage off;
        auto at = entry("A");
        EXPECT_EQ(off.storeEntry(1, *at, false, self, nullptr), TTStorage::Store::DONE);
        EXPECT_EQ(compressed(""), nullptr) << "storage off sends nothing";

        TTStorage storage = allocated(1);
        ASSERT_EQ(storage.storeEntry(1, *at, false, self, nullptr), TTStorage::Store::PENDING);
        // The only line is the first key's before its write: a second key is refused at once.
        auto other = entry("B");
        EXPECT_EQ(storage.storeEntry(1, *other, false, self, nullptr), TTStorage::Store::REFUSED);
        EXPECT_EQ(storage.storeEntry(2, *at, false, self, nullptr), TTStorage::Store::REFUSED);
        SignalHandle<StoreTTLineNVSignal> first = compressed("\x01\x00");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(compressed(""), nullptr) << "the refused entries sent nothing";
        ASSERT_TRUE(storage.writeLine(*first));

        // A form longer than the line is not cut: refused, the written line stays.
        ASSERT_EQ(storage.storeEntry(1, *at, false, self, nullptr), TTStorage::Store::PENDING);
        SignalHandle<StoreTTLineNVSignal> tooLong = compressed(std::string(WIDTH + 1, 'x'));
        EXPECT_FALSE(storage.writeLine(*tooLong));
        EXPECT_EQ(block(1).substr(6, 2), std::string("\x01\x00", 2));

        // A reserved line whose write fails is free again.
        EXPECT_TRUE(storage.deleteAllLines());
        ASSERT_EQ(storage.storeEntry(1, *other, false, self, nullptr), TTStorage::Store::PENDING);
        SignalHandle<StoreTTLineNVSignal> failed = compressed("");
        EXPECT_FALSE(storage.writeLine(*failed));
        EXPECT_EQ(storage.freeLines(), 1u);
        EXPECT_EQ(block(1), FREE_LINE);
    });
}

TEST(TTStorageTest, LoadingHandsTheWholeLineToTheParserAndRebuildsTheEntryLine)
{
    MemoryNvStore store;
    asParser([](int32_t self) {
        TTStorage storage = allocated(3);
        auto at = entry("TTX");
        ASSERT_EQ(storage.storeEntry(12345678, *at, true, self, nullptr), TTStorage::Store::PENDING);
        // An index below 256 holds a zero byte: nothing after it may be lost.
        const std::string form("\x05\x00\x09", 3);
        ASSERT_TRUE(storage.writeLine(*compressed(form)));
        EXPECT_EQ(storage.loadLines(self), 1);
        SignalHandle<LoadTTLineNVSignal> load = ReceiveSignal<LoadTTLineNVSignal>(OSUtil::RECEIVE_NO_WAIT);
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(load->getBytes(), form + std::string(WIDTH - form.size(), '\0'));
        EXPECT_EQ(load->getTime(), 12345678u);
        EXPECT_TRUE(load->isFromAtForm());
        EXPECT_EQ(storage.freeLines(), 2u);

        // Rebuilt: the entry line in the "AT:" form, the line filed under its key.
        load->setTotab(instruction("TTX"));
        EXPECT_EQ(storage.lineLoaded(*load), "AT:TTX 2057.61");
        EXPECT_TRUE(storage.isDeprecated("TTX", 12345678));
        EXPECT_TRUE(storage.deleteLine("TTX", 12345678));

        // A line that does not rebuild is freed.
        ASSERT_EQ(storage.storeEntry(100, *at, false, self, nullptr), TTStorage::Store::PENDING);
        ASSERT_TRUE(storage.writeLine(*compressed(form)));
        EXPECT_EQ(storage.loadLines(self), 1);
        load = ReceiveSignal<LoadTTLineNVSignal>(OSUtil::RECEIVE_NO_WAIT);
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(storage.lineLoaded(*load), "");
        EXPECT_EQ(storage.freeLines(), 3u);
        EXPECT_EQ(block(load->getBlockHandle()), std::string("EMPTY!(========)"));
    });
}

TEST(TTStorageTest, TheLinesMustFitTheNvLimit)
{
    PanicRecorder panics;
    MemoryNvStore store;
    TTStorage fits;
    fits.setNvEnabled(true);
    fits.allocate(147, 100);
    EXPECT_EQ(fits.getLineCount(), 100);
    EXPECT_TRUE(panics.Texts().empty());
    TTStorage tooMany;
    tooMany.setNvEnabled(true);
    tooMany.allocate(148, 100);
    EXPECT_EQ(panics.Texts(), (std::vector<std::string>{"NV-RAM limit for TT exceeded!"}));
    EXPECT_EQ(tooMany.getLineCount(), 0);
    // A width below 2 has no free-line pattern: no lines.
    TTStorage narrow;
    narrow.setNvEnabled(true);
    narrow.allocate(1, 10);
    EXPECT_EQ(narrow.getLineCount(), 0);
}
}  // namespace
