#pragma once

#include "ODF_LocalObjectContainer.h"
#include "ODF_LocalObjectListener.h"
#include "ODF_TestSupport.h"
#include "SigBase.h"

#include <atomic>
#include <functional>
#include <memory>

// A job for the process that owns the containers of a test: run on that process's thread.
class ContainerOwnerJob : public SigBase
{
    TYPED_OBJECT(ContainerOwnerJob)

public:
    ContainerOwnerJob(std::function<void()> body, std::shared_ptr<std::atomic<bool>> done)
        : body(std::move(body)), done(std::move(done))
    {
    }

    std::function<void()> body;
    std::shared_ptr<std::atomic<bool>> done;
};

// The process of a block that owns the containers of a test, as a device's process would: it runs the
// jobs the test gives it, and the subscription updates reach its containers between them. The test's
// thread makes and drops it; the jobs and updates run on the owner's thread.
class ContainerOwner : public RunnableObject
{
public:
    explicit ContainerOwner(int32_t block)
    {
        pid = OSUtil::CreateProcess(this, "ODFContainerOwner", 8000, 20, block, 0);
        OSUtil::StartProcess(pid);
    }
    ~ContainerOwner() override { (void)OSUtil::KillProcess(pid); }

    // Runs the body on the owner's thread and returns once it has.
    void Run(const std::function<void()>& body)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        OSUtil::Send(new ContainerOwnerJob(body, done), pid);
        EXPECT_TRUE(WaitUntil([&] { return done->load(); })) << "the owner did not run the job";
    }
    // A container made by the owner (and destroyed by it at the end of the test's scope).
    std::shared_ptr<ODF_LocalObjectContainer> Make(const std::string& name, CARegEntry* entry, bool updating)
    {
        std::shared_ptr<ODF_LocalObjectContainer> made;
        Run([&] {
            made.reset(new ODF_LocalObjectContainer(name, ODFObject_SBSPlate::classId(), entry, updating),
                       [this](ODF_LocalObjectContainer* container) { Run([container] { delete container; }); });
        });
        return made;
    }

    void sigHandler(SigBase* signal) override
    {
        SignalHandle<> owned(signal);
        if (auto* job = signalCast<ContainerOwnerJob>(signal))
        {
            job->body();
            *job->done = true;
        }
    }

    int32_t pid;
};

// Counts the calls it gets, for one container. Called on the owner's thread, read by the test's.
class CountingListener : public ODF_LocalObjectListener
{
public:
    void localObjectUpdated(ODF_LocalObjectContainer*) override { ++calls; }
    std::atomic<int> calls{0};
};
