#pragma once

#include "CoreManagementInitSignals.h"
#include "CoreManager.h"
#include "CoreTestSupport.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Directory = CoreManagementInitBaseSignal::Directory;

// One core in a block of its own, driven as the core management drives it: launched, waited for, sent
// phase requests one at a time.
class CoreManagerTest : public ::testing::Test
{
protected:
    explicit CoreManagerTest(const char* blockDirectory = "")
        : block(OSUtil::CreateBlock("CoreManagerTestBlock", 0, blockDirectory, true))
    {
    }
    ~CoreManagerTest() override
    {
        delete manager;
        OSUtil::KillBlock(block);
    }

    // Launches the manager and waits until its core is built.
    void Launch(CoreManager* newManager)
    {
        manager = newManager;
        manager->launch();
        ASSERT_TRUE(WaitUntil([&] { return manager->isReady(); }));
    }

    // Sends a phase request of class T with the directory and waits for the answer; answers whether the
    // same request came back, with its directory in directory.
    template <class T>
    bool Request(uint32_t phase, Directory* directory = nullptr)
    {
        bool answered = false;
        RunAsProcess([&] {
            auto* request = new T;
            request->setPhase(phase);
            if (directory != nullptr)
                request->addAll(*directory);
            OSUtil::Send(request, manager->getPid());
            const int filter[] = {1, static_cast<int>(T::classId())};
            SigBase* answer = OSUtil::Receive(filter, 5000);
            answered = answer == request;
            if (answered && directory != nullptr)
                *directory = request->getDirectory();
            if (answer != nullptr)
                answer->free();
        });
        return answered;
    }
    bool Init(uint32_t phase, Directory* directory = nullptr)
    {
        return Request<CoreManagementInitSignal>(phase, directory);
    }
    bool Deinit(uint32_t phase) { return Request<CoreManagementDeInitSignal>(phase); }

    // Waits until the manager's thread has ended by itself.
    bool ThreadEnded()
    {
        return WaitUntil([&] { return OSUtil::GetProcessName(manager->getPid()) == "NoProcessName"; });
    }

    // The panic texts reported since the first before were reported.
    std::vector<std::string> NewPanics(size_t before) const
    {
        const std::vector<std::string> texts = panics.Texts();
        return std::vector<std::string>(texts.begin() + static_cast<long>(before), texts.end());
    }

    PanicRecorder panics;
    TestCoreHooks hooks;
    int32_t block;
    CoreManager* manager = nullptr;
};
