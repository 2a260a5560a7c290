#pragma once

#include "AppProcess.h"
#include "DynamicCoreParts.h"
#include "DynamicCoreSetup.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "TagHandler.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The tag processes of a core in a block: "TagHandler" and "EETagHandler" with its drivers, started and
// taken through the INIT phases 1 to 3 with an init signal of their own, so that the drivers still take
// local tags; Finish runs the phases 4 to 6. Tags registered with the program's EETagHandler from a
// process of the block are reached with TagAccess at Pid(). The tag files go to the RAM drive of a fresh
// root folder of the core's own. Made and dropped on the test's thread.
class TagCore
{
public:
    explicit TagCore(int32_t block) : block(block)
    {
        Run([&] {
            init = new InitSignal(block, 0);
            AppProcess::SetInitSignal(init);
            tagHandler = std::make_unique<TagHandler>();
            eepromTags.reset(DynamicCoreParts::MakeProcess("EETagHandler", DynamicCoreSetup{}));
            AppProcess::SetInitSignal(nullptr);
            tagHandler->Start();
            eepromTags->Start();
            for (int32_t phase = 1; phase <= 3; ++phase)
                runInitPhase(phase, init);
        });
    }
    // The INIT phases 4 to 6: from now on a local tag is registered too late.
    void Finish()
    {
        Run([&] {
            for (int32_t phase = 4; phase <= 6; ++phase)
                runInitPhase(phase, init);
        });
    }
    ~TagCore()
    {
        eepromTags.reset();
        tagHandler.reset();
        init->free();
    }
    TagCore(const TagCore&) = delete;
    TagCore& operator=(const TagCore&) = delete;

    int32_t Pid() const { return tagHandler->GetPid(); }
    const FileSystemTestRoot& Root() const { return root; }

private:
    void Run(const std::function<void()>& body)
    {
        FunctionProcess process("TagCoreRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return process.Finished(); })) << "the tag core did not start";
    }

    FileSystemTestRoot root;
    int32_t block;
    InitSignal* init = nullptr;
    std::unique_ptr<TagHandler> tagHandler;
    std::unique_ptr<AppProcess> eepromTags;
};
