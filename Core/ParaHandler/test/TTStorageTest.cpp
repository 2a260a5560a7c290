#include "FunctionProcess.h"
#include "OSUtil.h"
#include "ParElemKinds.h"
#include "SignalHandle.h"
#include "StoreTTLineNVSignal.h"
#include "TTStorage.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
constexpr size_t LINE_LENGTH = 16;

// An AT command "AT:INS <time>,'<mnemonic>'" with its nested instruction.
std::unique_ptr<TotabSignal, void (*)(TotabSignal*)> atCommand(const char* mnemonic)
{
    auto* nested = new TotabSignal(5);
    nested->setMnemonic(mnemonic);
    auto* at = new TotabSignal(4);
    at->setMnemonic("AT:INS");
    auto time = std::make_unique<ParElemFixed>(FixedPoint(std::string("1.50")), ParElem::DIR_IN, false, 2, false, 2);
    time->setNext(std::make_unique<ParElemInstr>(nested, ParElem::DIR_IN, false, 4, false));
    at->setArgList(std::move(time));
    return {at, [](TotabSignal* signal) { signal->free(); }};
}

// Runs body in a process that plays the Parser: the store requests come to its own pid.
void asParser(const std::function<void(int32_t)>& body)
{
    FunctionProcess process("TTStorageTestParser", [&] { body(OSUtil::GetCurrentPid()); });
    EXPECT_TRUE(WaitUntil([&] { return process.Finished(); }));
}

// The request that the store sent, answered with bytes as the Parser would.
SignalHandle<StoreTTLineNVSignal> compressed(const std::string& bytes)
{
    SignalHandle<StoreTTLineNVSignal> request = ReceiveSignal<StoreTTLineNVSignal>(OSUtil::RECEIVE_NO_WAIT);
    if (request != nullptr)
        request->setBytes(bytes);
    return request;
}

TEST(TTStorageTest, AnEntryGoesThroughTheParserIntoItsLine)
{
    asParser([](int32_t self) {
        TTStorage storage(2, LINE_LENGTH, true);
        auto at = atCommand("PPMP:DIVO");
        ASSERT_TRUE(storage.store(150, *at, self));
        SignalHandle<StoreTTLineNVSignal> answer = compressed(std::string("\x07\x00\x2A", 3));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->getEntryTime(), 150);
        EXPECT_FALSE(answer->getHasParentSignal());
        ASSERT_NE(answer->getTotab(), nullptr);
        EXPECT_NE(answer->getTotab(), at->getInstr(1, 0)) << "the request carries a copy";
        ASSERT_TRUE(storage.writeLine(*answer));
        const std::string* line = storage.findLine("PPMP:DIVO", 150);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(*line, std::string("N@\x96\x00\x00\x00\x07\x00\x2A\0\0\0\0\0\0\0", LINE_LENGTH));

        // An AT command with a parent request makes a 'd' line; the same key keeps its line.
        TotabSignal parent;
        ASSERT_TRUE(at->setParentSignal(&parent, self));
        ASSERT_TRUE(storage.store(150, *at, self));
        answer = compressed("\x01\x02");
        ASSERT_NE(answer, nullptr);
        ASSERT_TRUE(storage.writeLine(*answer));
        EXPECT_EQ(storage.usedLines(), 1u);
        EXPECT_EQ(storage.findLine("PPMP:DIVO", 150)->substr(0, 8), std::string("d@\x96\x00\x00\x00\x01\x02", 8));
    });
}

TEST(TTStorageTest, NothingIsStoredThatHasNoPlace)
{
    asParser([](int32_t self) {
        TTStorage off(0, LINE_LENGTH, false);
        auto at = atCommand("A");
        EXPECT_TRUE(off.store(1, *at, self));
        EXPECT_EQ(compressed(""), nullptr) << "storage off sends nothing";

        TTStorage storage(1, LINE_LENGTH, true);
        ASSERT_TRUE(storage.store(1, *at, self));
        SignalHandle<StoreTTLineNVSignal> first = compressed("\x01\x00");
        ASSERT_TRUE(storage.writeLine(*first));
        // A new key without a free line is refused before the Parser is asked.
        EXPECT_FALSE(storage.store(2, *at, self));
        EXPECT_EQ(compressed(""), nullptr);
        auto other = atCommand("B");
        EXPECT_FALSE(storage.store(1, *other, self));
        TotabSignal plain(9);
        EXPECT_FALSE(storage.store(1, plain, self));

        // A line that was not compressed, or is longer than the line length, is not written.
        ASSERT_TRUE(storage.store(1, *at, self));
        SignalHandle<StoreTTLineNVSignal> empty = compressed("");
        ASSERT_NE(empty, nullptr);
        EXPECT_FALSE(storage.writeLine(*empty));
        ASSERT_TRUE(storage.store(1, *at, self));
        SignalHandle<StoreTTLineNVSignal> tooLong =
            compressed(std::string(LINE_LENGTH - TTStorage::HEADER_SIZE + 1, 'x'));
        ASSERT_NE(tooLong, nullptr);
        EXPECT_FALSE(storage.writeLine(*tooLong));
        EXPECT_EQ(storage.findLine("A", 1)->substr(6, 2), std::string("\x01\x00", 2));
    });
}

TEST(TTStorageTest, AnAcceptedEntryKeepsItsLineUntilTheParserAnswers)
{
    asParser([](int32_t self) {
        TTStorage storage(1, LINE_LENGTH, true);
        auto first = atCommand("A");
        auto second = atCommand("B");
        ASSERT_TRUE(storage.store(1, *first, self));
        EXPECT_FALSE(storage.store(1, *second, self)) << "the only line is taken before its write";
        EXPECT_EQ(storage.findLine("A", 1), nullptr) << "not written yet";
        EXPECT_EQ(storage.usedLines(), 1u);
        SignalHandle<StoreTTLineNVSignal> request = compressed("\x01\x00");
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(compressed(""), nullptr) << "the refused entry sent nothing";
        ASSERT_TRUE(storage.writeLine(*request));
        EXPECT_NE(storage.findLine("A", 1), nullptr);

        // A reserved line whose write fails is free again.
        TTStorage other(1, LINE_LENGTH, true);
        ASSERT_TRUE(other.store(1, *first, self));
        SignalHandle<StoreTTLineNVSignal> failed = compressed("");
        ASSERT_NE(failed, nullptr);
        EXPECT_FALSE(other.writeLine(*failed));
        EXPECT_EQ(other.usedLines(), 0u);
        EXPECT_TRUE(other.store(1, *second, self));
        EXPECT_NE(compressed(""), nullptr);
    });
}
}  // namespace
