#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RawDataItem.h"
#include "SigBase.h"

class RawDataTimeStamp;

// Carries raw-data items (points) from a source through the raw-data timer, which stamps them and
// moves its clock by the advance word, to the forward pid (the manager). The signal owns the items in
// its list. The receiver empties it and sends it back to the return pid, or deletes it when that is 0.
// Only the thread that holds it touches it: its maker until it is sent, then its receiver. The list keeps
// its storage when it is emptied, so a signal that is sent again fills it without allocating.
class RawDataDataSignal : public SigBase
{
    TYPED_OBJECT(RawDataDataSignal)

public:
    using ItemList = std::vector<std::unique_ptr<RawDataItem>>;

    RawDataDataSignal();
    ~RawDataDataSignal() override;

    void AppendItem(std::unique_ptr<RawDataItem> item) { items.push_back(std::move(item)); }
    // The first item, taken out of the list; none when the list is empty.
    std::unique_ptr<RawDataItem> TakeFirstItem();
    // Exchanges the items not yet taken with the given list.
    void SwapItems(ItemList& other);
    size_t ItemCount() const { return items.size() - taken; }
    // Every point of the list gets its own copy of the stamp.
    void AttachTimeStampToAll(const RawDataTimeStamp& stamp);

    void SetForwardPid(int32_t pid) { forwardPid = pid; }
    int32_t GetForwardPid() const { return forwardPid; }
    void SendToForward() { Send(forwardPid); }
    void SetReturnPid(int32_t pid) { returnPid = pid; }
    int32_t GetReturnPid() const { return returnPid; }
    // Sends the signal to the return pid, or deletes it (with the items left in it) when that is 0.
    void ReturnOrFree();
    void SetAdvance(int32_t ticks) { advance = ticks; }
    int32_t GetAdvance() const { return advance; }

private:
    int32_t returnPid = 0;
    int32_t forwardPid = 0;
    int32_t advance = 0;
    ItemList items;
    // The items before this index were taken.
    size_t taken = 0;
};
