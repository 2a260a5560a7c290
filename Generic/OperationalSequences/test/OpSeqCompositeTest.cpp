#include "OpSeqActionParallel.h"
#include "OpSeqActionSerial.h"
#include "OpSeqDeviceParallel.h"
#include "OpSeqDeviceSerial.h"
#include "OpSeqTestSupport.h"

#include "AbortSignal.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "SignalCodec.h"
#include "SignalType.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace
{
// A block with a leaf device; the block's serial device goes with it.
class OpSeqCompositeTest : public ::testing::Test
{
protected:
    OpSeqCompositeTest() : block(OSUtil::CreateBlock("OpSeqCompositeTest", 0, "", true)), leaves(block) {}
    ~OpSeqCompositeTest() override
    {
        RunInProcess(block, [] {
            OpSeqDeviceSerial::destroyInstance();
            OpSeqDeviceParallel::destroyInstance();
        });
        OSUtil::KillBlock(block);
    }

    // Executes the composite in a process of the block and answers it when it has come back.
    SignalHandle<OpSeqActionComposite> Run(OpSeqActionComposite* composite,
                                              const std::function<void()>& whileOut = {})
    {
        SignalHandle<OpSeqActionComposite> back;
        RunInProcess(block, [&] {
            composite->execute();
            if (whileOut)
                whileOut();
            back.reset(signalCast<OpSeqActionComposite>(ReceiveAny()));
        });
        EXPECT_EQ(composite, back.get());
        return back;
    }

    int32_t block;
    LeafDevice leaves;
};

TEST_F(OpSeqCompositeTest, ASerialStopsAtTheFailingDependantAndNamesIt)
{
    TestJobAction* first = leaves.NewAction(0);
    TestJobAction* second = leaves.NewAction(9);
    TestJobAction* third = leaves.NewAction(0);
    auto back = Run(new OpSeqActionSerial(first, {second, third}));
    EXPECT_EQ(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, back->getReply());
    EXPECT_EQ(OpSeqAction::RA_DONE, first->getReply());
    EXPECT_EQ(9, second->getReply());
    EXPECT_EQ(OpSeqAction::RE_ABORTED, third->getReply());
    EXPECT_EQ(OpSeqAction::PROGRESS_NEW, third->getProgress());
    EXPECT_EQ(2, leaves.received.load());
    EXPECT_EQ(second, back->getFailedDependant());
    EXPECT_EQ(9, back->getFailedDependantReply());
}

TEST_F(OpSeqCompositeTest, AFailureInsideANestedSerialIsFoundFromTheOuterOne)
{
    TestJobAction* failing = leaves.NewAction(8);
    auto* inner = new OpSeqActionSerial(leaves.NewAction(0), {failing});
    auto back = Run(new OpSeqActionSerial(leaves.NewAction(0), {inner, leaves.NewAction(0)}));
    EXPECT_EQ(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, back->getReply());
    EXPECT_EQ(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, inner->getReply());
    EXPECT_EQ(failing, back->getFailedDependant());
    EXPECT_EQ(3, leaves.received.load());
}

TEST_F(OpSeqCompositeTest, AnEmptySerialComesBackDoneAndADoneOneLeavesItselfAsCause)
{
    auto empty = Run(new OpSeqActionSerial());
    EXPECT_EQ(OpSeqAction::RA_DONE, empty->getReply());
    auto done = Run(new OpSeqActionSerial(leaves.NewAction(0), {leaves.NewAction(0)}));
    EXPECT_EQ(OpSeqAction::RA_DONE, done->getReply());
    EXPECT_EQ(done.get(), done->getFailedDependant());
}

TEST_F(OpSeqCompositeTest, AnAbortWhileTheSecondOfFourRunsStopsAfterIt)
{
    TestJobAction* actions[] = {leaves.NewAction(0), leaves.NewAction(TestJobAction::HOLD), leaves.NewAction(0),
                                leaves.NewAction(0)};
    auto back = Run(new OpSeqActionSerial(actions[0], {actions[1], actions[2], actions[3]}), [&] {
        ASSERT_TRUE(WaitUntil([&] { return leaves.held.load() == 1; }));
        OpSeqDeviceSerial* device = OpSeqDeviceSerial::instance();
        OSUtil::Send(new AbortBegin(), device->GetPid());
        ASSERT_TRUE(WaitUntil([&] { return device->isAborting(); }));
        leaves.Release(0);
    });
    EXPECT_EQ(OpSeqAction::RE_ABORTED, back->getReply());
    EXPECT_EQ(OpSeqAction::RA_DONE, actions[1]->getReply());
    EXPECT_EQ(OpSeqAction::RE_ABORTED, actions[2]->getReply());
    EXPECT_EQ(OpSeqAction::RE_ABORTED, actions[3]->getReply());
    EXPECT_EQ(2, leaves.received.load());
    // While the device aborts, a new composite goes straight back.
    auto refused = Run(new OpSeqActionSerial(leaves.NewAction(0)));
    EXPECT_EQ(OpSeqAction::RE_ABORTED, refused->getReply());
    EXPECT_EQ(2, leaves.received.load());
}

TEST_F(OpSeqCompositeTest, AParallelSendsAllDependantsBeforeAnyReturnsAndWaitsForTheLast)
{
    TestJobAction* failing = leaves.NewAction(9);
    auto back = Run(new OpSeqActionParallel(leaves.NewAction(TestJobAction::HOLD), {failing, leaves.NewAction(TestJobAction::HOLD)}),
                    [&] {
                        ASSERT_TRUE(WaitUntil([&] { return leaves.held.load() == 2; }));
                        leaves.Release(0);
                        leaves.Release(0);
                    });
    EXPECT_EQ(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, back->getReply());
    EXPECT_EQ(failing, back->getFailedDependant());
    EXPECT_EQ(OpSeqAction::PROGRESS_DONE, back->getpDependantOpSeqAction(0)->getProgress());
    EXPECT_EQ(OpSeqAction::PROGRESS_DONE, back->getpDependantOpSeqAction(2)->getProgress());
    EXPECT_EQ(3, leaves.received.load());
}

TEST_F(OpSeqCompositeTest, ASerialGoesOnAfterANestedParallelOnlyWhenAllItsDependantsAreBack)
{
    TestJobAction* last = leaves.NewAction(0);
    auto* parallel = new OpSeqActionParallel(leaves.NewAction(TestJobAction::HOLD), {leaves.NewAction(TestJobAction::HOLD)});
    auto back = Run(new OpSeqActionSerial(parallel, {last}), [&] {
        ASSERT_TRUE(WaitUntil([&] { return leaves.held.load() == 2; }));
        leaves.Release(0);
        ASSERT_TRUE(WaitUntil([&] { return leaves.held.load() == 1; }));
        EXPECT_EQ(2, leaves.received.load());
        leaves.Release(0);
    });
    EXPECT_EQ(OpSeqAction::RA_DONE, back->getReply());
    EXPECT_EQ(3, leaves.received.load());
    EXPECT_EQ(OpSeqAction::PROGRESS_DONE, last->getProgress());
}

TEST_F(OpSeqCompositeTest, AnEmptyParallelComesBackDoneAtOnce)
{
    auto back = Run(new OpSeqActionParallel());
    EXPECT_EQ(OpSeqAction::RA_DONE, back->getReply());
    EXPECT_EQ(47u, OpSeqActionParallel::classId());
}

TEST_F(OpSeqCompositeTest, AbortDoneIsHeldUntilTheMarkedCompositeIsBackAndAnAtomicOneRunsOn)
{
    LiveCounting counting;
    TestJobAction* atomicLeaf = leaves.NewAction(TestJobAction::HOLD);
    TestJobAction* atomicNext = leaves.NewAction(0);
    std::vector<std::string> back;
    RunInProcess(block, [&] {
        auto* marked = new OpSeqActionSerial(leaves.NewAction(TestJobAction::HOLD), {leaves.NewAction(0)});
        auto* atomic = new OpSeqActionSerial(atomicLeaf, {atomicNext});
        atomic->setAtomic();
        marked->execute();
        ASSERT_TRUE(WaitUntil([&] { return leaves.held.load() == 1; }));
        atomic->execute();
        ASSERT_TRUE(WaitUntil([&] { return leaves.held.load() == 2; }));
        const int32_t device = OpSeqDeviceSerial::instance()->GetPid();
        const int32_t donesBefore = LiveCounting::Of(AbortDone::classId());
        OSUtil::Send(new AbortBegin(), device);
        OSUtil::Send(new AbortDone(), device);
        ASSERT_TRUE(WaitUntil([&] { return !OpSeqDeviceSerial::instance()->isAborting(); }));
        EXPECT_EQ(donesBefore + 1, LiveCounting::Of(AbortDone::classId()));
        leaves.Release(0);
        for (int i = 0; i < 2; ++i)
        {
            if (i == 1)
            {
                EXPECT_TRUE(WaitUntil([&] { return LiveCounting::Of(AbortDone::classId()) == donesBefore; }));
                leaves.Release(0);
            }
            SignalHandle<OpSeqActionComposite> returned(signalCast<OpSeqActionComposite>(ReceiveAny()));
            ASSERT_NE(nullptr, returned);
            back.push_back(std::to_string(returned->getCookie().getMode()) + ":" + std::to_string(returned->getReply()) +
                           ":" + std::to_string(returned->getpDependantOpSeqAction(1)->getReply()));
        }
    });
    // The marked one stops after its running dependant; the atomic one runs to its end.
    EXPECT_EQ((std::vector<std::string>{"0:2:2", "2:0:0"}), back);
    EXPECT_EQ(3, leaves.received.load());
}

TEST(OpSeqDeviceCompositeTrace, TheDumpListsEachRunningCompositeWithItsCounter)
{
    TraceServerFixture server;
    TraceTestBlock block("OpSeqCompositeTrace");
    LeafDevice leaves(block.block);
    block.Command("set OpSeqDeviceComposite stream level 2");
    block.output.Clear();
    block.Run([&] {
        OpSeqActionSerial* serial = new OpSeqActionSerial(leaves.NewAction(0), {leaves.NewAction(0), leaves.NewAction(0)});
        serial->execute();
        SignalHandle<SigBase> back(ReceiveAny());
    });
    const std::vector<std::string> lines = LinesUntilMarker(block, "end of composite");
    block.Run([] { OpSeqDeviceSerial::destroyInstance(); });
    ASSERT_GE(lines.size(), 2u);
    const auto heading = std::find(lines.begin(), lines.end(), "OpSeqDeviceComposite::traceDumpStorage():");
    ASSERT_NE(lines.end(), heading);
    ASSERT_NE(lines.end(), heading + 1);
    EXPECT_EQ("0: 3 Actions, Counter: 0", *(heading + 1));
}

// Folding replies: the dependants come back in the given order with the given replies.
TEST(OpSeqActionComposite, RepliesFoldFailedOverAbortedOverDoneAndInterruptedWins)
{
    struct Case
    {
        std::vector<int32_t> replies;
        int32_t result;
    };
    const Case cases[] = {
        {{0, 0}, 0}, {{2, 1}, 1}, {{1, 2}, 2}, {{3, 2}, 3}, {{2, 3}, 3}, {{7, 1}, 1}, {{1, 7}, 3}, {{0, 4}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.replies));
        RunInProcess(0, [&] {
            OpSeqActionSerial composite;
            for (size_t i = 0; i < c.replies.size(); ++i)
            {
                auto* leaf = new TestJobAction();
                leaf->hostPid = OSUtil::GetCurrentPid();
                composite.addOpSeqAction(leaf);
            }
            composite.setOwnReply(0);
            for (size_t i = 0; i < c.replies.size(); ++i)
                composite.executeDependant(static_cast<uint32_t>(i));
            std::vector<OpSeqAction*> out;
            for (size_t i = 0; i < c.replies.size(); ++i)
                out.push_back(signalCast<OpSeqAction>(ReceiveAny()));
            for (size_t i = 0; i < c.replies.size(); ++i)
            {
                out[i]->setReply(c.replies[i]);
                composite.returnDependant(out[i]);
            }
            EXPECT_EQ(c.result, composite.getReply());
        });
    }
}

TEST(OpSeqActionComposite, AddingSetsParentIndexAndCookieAndANullFirstAddsNothing)
{
    OpSeqActionSerial composite;
    auto* first = new TestJobAction();
    auto* second = new TestJobAction();
    SignalHandle<TestJobAction> afterTheEnd(new TestJobAction());
    SignalHandle<TestJobAction> notAdded(new TestJobAction());
    EXPECT_EQ(1, composite.addOpSeqActions(first, {second, nullptr, afterTheEnd.get()}));
    EXPECT_EQ(2u, composite.getNumDependants());
    EXPECT_EQ(1, composite.addOpSeqActions(nullptr, {notAdded.get()}));
    EXPECT_EQ(2u, composite.getNumDependants());
    EXPECT_EQ(static_cast<void*>(&composite), second->getParent());
    EXPECT_EQ(1, second->getIndex());
    EXPECT_TRUE(second->isSameCookie(composite.getCookie()));
    EXPECT_EQ(-1, OpSeqActionSerial().addOpSeqActions(nullptr, {}));
}

TEST(OpSeqActionComposite, TheReplyAndTheCookieReachTheWholeTree)
{
    auto* leaf = new TestJobAction();
    auto* inner = new OpSeqActionSerial(leaf);
    OpSeqActionSerial outer(new TestJobAction(), {inner});
    outer.setReply(OpSeqAction::RE_ABORTED);
    EXPECT_EQ(OpSeqAction::RE_ABORTED, leaf->getReply());
    EXPECT_EQ(OpSeqAction::RE_ABORTED, inner->getReply());
    outer.setAtomic();
    EXPECT_EQ(OpSeqCookie::MODE_ATOMIC, leaf->getCookie().getMode());
    OpSeqCookie other;
    outer.setCookie(other);
    EXPECT_TRUE(leaf->isSameCookie(other));
    EXPECT_EQ(OpSeqCookie::MODE_ATOMIC, leaf->getCookie().getMode());
}

TEST(OpSeqActionComposite, TheTreeDumpMarksBranchesCornersAndDependantsThatAreOut)
{
    RunInProcess(0, [&] {
        auto* inner = new OpSeqActionSerial(new TestJobAction(), {new TestJobAction()});
        OpSeqActionSerial composite(new TestJobAction(), {inner});
        const std::string leafLine = "TestJobAction, Device 0TestJobAction, reply 0, cookie [0-9]+-[0-9]+-[0-9]+-0, parent "
                                     "[0-9]+, index [01], UserFlag 0, this 0x[0-9a-f]+";
        const std::string serial = "OpSeqActionSerial, 2 actionsOpSeqActionSerial, reply 0, cookie [0-9]+-[0-9]+-[0-9]+-0";
        const std::regex dump(serial + ", UserFlag 0, this 0x[0-9a-f]+\n"
                              "\\|---" + leafLine + "\n"
                              "`---" + serial + ", parent [0-9]+, index 1, UserFlag 0, this 0x[0-9a-f]+\n"
                              "    \\|---" + leafLine + "\n"
                              "    `---" + leafLine);
        const std::string text = composite.printParams("");
        EXPECT_TRUE(std::regex_match(text, dump)) << text;

        auto* last = signalCast<TestJobAction>(inner->getpDependantOpSeqAction(1));
        last->hostPid = OSUtil::GetCurrentPid();
        inner->executeDependant(1);
        const std::string missing = composite.printParams("");
        EXPECT_TRUE(missing.ends_with("\n    `---(missing, executed and not returned yet)")) << missing;
        inner->returnDependant(signalCast<OpSeqAction>(ReceiveAny()));
        EXPECT_EQ("OpSeqActionSerial, 0 actionsOpSeqActionSerial", OpSeqActionSerial().printParams("").substr(0, 45));
    });
}

TEST(OpSeqActionComposite, FindDependantVisitsTheMatchingLeavesDepthFirst)
{
    auto* a = new TestJobAction();
    auto* b = new TestJobAction();
    auto* c = new TestJobAction();
    auto* other = new OpSeqActionGeneric();
    OpSeqActionSerial tree(a, {new OpSeqActionSerial(other, {b}), c});
    std::vector<OpSeqAction*> found;
    OpSeqAction* previous = nullptr;
    while (OpSeqAction* next = tree.findDependant(TestJobAction::classId(), TestJobAction::JOB_TEST, &previous))
    {
        found.push_back(next);
        previous = next;
    }
    EXPECT_EQ((std::vector<OpSeqAction*>{a, b, c}), found);
    previous = nullptr;
    EXPECT_EQ(nullptr, tree.findDependant(TestJobAction::classId(), 99, &previous));
}

TEST(OpSeqActionComposite, FindActionAnswersTheNextMatchingLeafAfterTheGivenOne)
{
    auto* a = new TestJobAction();
    auto* b = new TestJobAction();
    auto* other = new OpSeqActionGeneric();
    OpSeqActionSerial tree(other, {new OpSeqActionSerial(a), b});
    const uint32_t type = TestJobAction::classId();
    EXPECT_EQ(a, tree.findAction(type, TestJobAction::JOB_TEST, nullptr));
    EXPECT_EQ(b, tree.findAction(type, TestJobAction::JOB_TEST, a));
    EXPECT_EQ(nullptr, tree.findAction(type, TestJobAction::JOB_TEST, b));
    EXPECT_EQ(nullptr, tree.findAction(type, TestJobAction::JOB_TEST + 1, nullptr));
}

TEST(OpSeqActionComposite, ACloneHasTheSameTreeOfTypesParentsAndIndexes)
{
    OpSeqActionSerial tree(new TestJobAction(), {new OpSeqActionSerial(new OpSeqActionGeneric()), new TestJobAction()});
    tree.getpDependantOpSeqAction(2)->setReply(9);
    SignalHandle<OpSeqActionSerial> copy(tree.cloneAction());
    ASSERT_NE(nullptr, copy);
    ASSERT_EQ(3u, copy->getNumDependants());
    const char* names[] = {"TestJobAction", "OpSeqActionSerial", "TestJobAction"};
    for (uint32_t i = 0; i < 3; ++i)
    {
        OpSeqAction* dependant = copy->getpDependantOpSeqAction(i);
        EXPECT_STREQ(names[i], dependant->getType().getName());
        EXPECT_EQ(static_cast<void*>(copy.get()), dependant->getParent());
        EXPECT_EQ(static_cast<int32_t>(i), dependant->getIndex());
        EXPECT_TRUE(dependant->isSameCookie(tree.getCookie()));
    }
    auto* nested = signalCast<OpSeqActionComposite>(copy->getpDependantOpSeqAction(1));
    ASSERT_NE(nullptr, nested);
    EXPECT_STREQ("OpSeqActionGeneric", nested->getpDependantOpSeqAction(0)->getType().getName());
    EXPECT_EQ(9, copy->getpDependantOpSeqAction(2)->getReply());
    EXPECT_EQ(46u, OpSeqActionSerial::classId());
}
}  // namespace

namespace
{
// The stream of a serial with one dependant whose class id is replaced by that of a signal that is no
// action.
std::vector<uint8_t> SerialWithANonActionDependant()
{
    OpSeqActionSerial tree(new TestJobAction());
    std::vector<uint8_t> bytes(SignalCodec::measure(tree));
    EXPECT_TRUE(SignalCodec::write(tree, bytes.data(), static_cast<uint32_t>(bytes.size())));
    const auto bigEndian = [](uint32_t value) {
        return std::vector<uint8_t>{static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                                    static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    };
    const std::vector<uint8_t> dependant = bigEndian(TestJobAction::classId());
    const auto at = std::search(bytes.begin() + 4, bytes.end(), dependant.begin(), dependant.end());
    EXPECT_NE(bytes.end(), at);
    const std::vector<uint8_t> other = bigEndian(AbortSignal::classId());
    std::copy(other.begin(), other.end(), at);
    return bytes;
}
}  // namespace

TEST(OpSeqActionComposite, ADependantOfAnotherKindIsRefusedFromAnotherModuleAndPanicsWithinTheProgram)
{
    const std::vector<uint8_t> bytes = SerialWithANonActionDependant();
    const auto size = static_cast<uint32_t>(bytes.size());
    const std::string text = "OpSeqActionComposite::SerializeData(): no OpSeqAction";
    {
        PanicRecorder panics;
        std::string error;
        EXPECT_EQ(nullptr, SignalCodec::read(bytes.data(), size, SignalCodec::Origin::Outside, &error));
        EXPECT_NE(std::string::npos, error.find(text)) << error;
        EXPECT_TRUE(panics.Texts().empty());
    }
    PanicRecorder panics;
    EXPECT_EQ(nullptr, SignalCodec::read(bytes.data(), size, SignalCodec::Origin::Program));
    EXPECT_EQ(std::vector<std::string>{text}, panics.Texts());
}
