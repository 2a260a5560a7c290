#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "OSUtilReceive.h"
#include "TagJobHandlerStub.h"
#include "TagObject.h"
#include "TagReadSig.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace
{
// A tag object used at once by a process that takes its reads (as the tag handler does) and by two
// other processes, one activating and deactivating it, one changing and reading its fields (as a tag
// test does): every operation keeps the object whole, and it ends ready with the last field written.
TEST(TagObjectTest, OperationsFromSeveralProcessesAtOnceKeepTheObjectWhole)
{
    const int32_t block = OSUtil::CreateBlock("TagObjectBlock", 0, "", true);
    std::unique_ptr<TagJobHandlerStub> jobs;
    std::unique_ptr<TagObject> tag;
    std::atomic<bool> done{false};
    {
        FunctionProcess starter("TagObjectStarter", [&] {
            jobs = std::make_unique<TagJobHandlerStub>(256);
            jobs->Start();
        }, block);
        ASSERT_TRUE(WaitUntil([&] { return starter.Finished(); }));
    }
    tag = std::make_unique<TagObject>(block, "T", 1, "PELKO9:1", jobs->GetPid(), nullptr);
    FunctionProcess reader("TagObjectReader", [&] {
        while (!done)
            if (SigBase* signal = OSUtil::Receive(nullptr, 10))
            {
                if (auto* read = signalCast<TagReadSig>(signal))
                    tag->OnRead(read);
                else
                    signal->free();
            }
    }, block);
    jobs->SetTagHandler(reader.Pid());
    {
        FunctionProcess switcher("TagObjectSwitcher", [&] {
            for (int i = 0; i < 100; ++i)
                (void)(i % 2 == 0 ? tag->Activate() : tag->Deactivate());
        }, block);
        FunctionProcess writer("TagObjectWriter", [&] {
            for (int i = 0; i < 200; ++i)
            {
                (void)tag->SetFieldFromText("T1", "UL", std::to_string(i));
                std::string names;
                (void)tag->GetFieldNames(names);
                int32_t capacity = 0;
                int32_t used = 0;
                (void)tag->GetUsage(capacity, used);
            }
        }, block);
        ASSERT_TRUE(WaitUntil([&] { return switcher.Finished() && writer.Finished(); }));
    }
    FunctionProcess last("TagObjectLast", [&] {
        EXPECT_EQ(0, tag->Activate());
        EXPECT_TRUE(WaitUntil([&] { return tag->CheckReady() == 0; }));
        EXPECT_EQ(0, tag->SetFieldFromText("T1", "UL", "4000"));
    }, block);
    ASSERT_TRUE(WaitUntil([&] { return last.Finished(); }));
    EXPECT_EQ((std::vector<uint8_t>{0x54, 0x31, 4, 0, 4, 0, 0, 0x0F, 0xA0}), jobs->Written());
    done = true;
    ASSERT_TRUE(WaitUntil([&] { return reader.Finished(); }));
    jobs.reset();
    OSUtil::KillBlock(block);
}
}  // namespace
