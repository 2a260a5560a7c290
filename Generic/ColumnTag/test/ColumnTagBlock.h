#pragma once

#include "ColumnTag.h"
#include "ColumnTagCore.h"
#include "SignalHandle.h"
#include "TagEventSig.h"

#include <mutex>

// The column of one location in a hosted core, registered and started the way its handler does it, its
// tag events sent to a host process that keeps them. Column operations run in a process of the core (Run).
class ColumnTagBlock
{
public:
    static constexpr int32_t EVENT_BASE = 32100;
    static constexpr int32_t DATA_CHANGED = 32116;
    static constexpr int32_t USAGE = 32118;

    ColumnTagBlock(int32_t index, int16_t reappearanceWait) : column(index, 1, reappearanceWait)
    {
        tags.Start([&] {
            column.registerTag(tags.TagHandlerPid(), 1, 1, 44);
            column.setEventParameters(EVENT_BASE, DATA_CHANGED, 32117, USAGE);
        });
        tags.core.run([&] { column.start(hostProcess->pid); });
    }
    ~ColumnTagBlock()
    {
        tags.core.run([&] { column.unregisterTag(); });
        hostProcess.reset();
        tags.Stop();
    }

    void Run(const std::function<void()>& body) { tags.core.run(body); }
    // Waits for the next tag event of the host and hands it to the column; whether the tag is present then.
    bool ReadTag()
    {
        SignalHandle<TagEventSig> event;
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> guard(lock);
            if (tagEvents.empty())
                return false;
            event = std::move(tagEvents.front());
            tagEvents.erase(tagEvents.begin());
            return true;
        }));
        if (event == nullptr)
            return false;
        tags.core.run([&] { column.handleTagEvent(*event); });
        return column.isPresent();
    }
    // Hands the column a tag event of that kind, as the tag handler would send it.
    void TagEvent(int32_t kind)
    {
        TagEventSig event(column.getTagName());
        event.setEvent(kind);
        tags.core.run([&] { column.handleTagEvent(event); });
    }
    void Tick(int count)
    {
        tags.core.run([&] {
            for (int i = 0; i < count; ++i)
                (void)column.tick();
        });
    }
    // The events of the block's event controller since the last call.
    std::vector<std::string> TakeEvents()
    {
        tags.core.settle();
        return tags.core.events().Take();
    }
    FileSystemTestRoot root;
    std::mutex lock;
    std::vector<SignalHandle<TagEventSig>> tagEvents;
    RecordingProcess host;
    std::unique_ptr<ScopedProcess> hostProcess;
    ColumnTag column;
    ColumnTagCore tags{[&](InitSignal&) {
        host.onSignal = [this](SigBase* signal) { keep(signal); };
        hostProcess = std::make_unique<ScopedProcess>(host, "ColumnTagTestHost", OSUtil::GetCurrentBlock());
    }};

private:
    void keep(SigBase* signal)
    {
        if (auto* event = signalCast<TagEventSig>(signal))
        {
            std::lock_guard<std::mutex> guard(lock);
            tagEvents.emplace_back(event);
        }
        else
            signal->free();
    }
};
