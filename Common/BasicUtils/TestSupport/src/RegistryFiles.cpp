#include "RegistryFiles.h"

#include "CARegEntry.h"
#include "CARegUpdateSignal.h"
#include "CARegistry.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "SigConsumer.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

RegistryFiles::RegistryFiles()
{
    block = OSUtil::CreateBlock("RegistryBlock", 0, "", true);
    pid = OSUtil::CreateProcess(&process, "RegProcess", 16000, 22, block, 0);
    OSUtil::StartProcess(pid);
    EXPECT_TRUE(WaitUntil([&] { return CARegistry::GetProcessId() == pid; }));
}

RegistryFiles::~RegistryFiles()
{
    (void)OSUtil::KillProcess(pid);
    OSUtil::KillBlock(block);
}

void RegistryFiles::ReloadAfterWrites(const std::string& core, const std::string& group)
{
    // The registry takes its signals in order: once this one has been consumed, every write before it
    // has reached its file.
    struct Marker : SigConsumer
    {
        bool consume(SigBase*) override
        {
            reached = true;
            return false;
        }
        std::atomic<bool> reached{false};
    } marker;
    auto* last = new CARegUpdateSignal(CARegChangeMap(), std::string());
    last->setConsumer(&marker);
    OSUtil::Send(last, pid);
    EXPECT_TRUE(WaitUntil([&] { return marker.reached.load(); }));
    for (CARegEntry* entry : CARegistry::Instance().GroupEntries(group))
        entry->SetForCore(entry->GetDefault(), core);
    CARegistry::Instance().LoadCoreFiles(core);
}

void RegistryFiles::SetWritable(const std::string& core, const std::string& group, bool writable) const
{
    const std::string replacement = root.Host("FLASH/" + CARegistry::CoreFileName(group, core) + ".tmp");
    if (writable)
        std::filesystem::remove_all(replacement);
    else
        std::filesystem::create_directories(replacement + "/blocker");
}
