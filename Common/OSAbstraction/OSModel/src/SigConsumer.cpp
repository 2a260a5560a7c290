#include "SigConsumer.h"

#include <mutex>
#include <unordered_map>

namespace {

// The consumers alive now, by handle. Handles count up and skip 0 and handles still in use, so a
// handle kept in a signal after its consumer has gone names none for a long time.
class ConsumerTable {
public:
    uint32_t add(SigConsumer* consumer)
    {
        std::lock_guard<std::mutex> guard(mLock);
        do {
            ++mLastHandle;
        } while (mLastHandle == 0 || mConsumers.count(mLastHandle) != 0);
        mConsumers.emplace(mLastHandle, consumer);
        return mLastHandle;
    }

    void remove(uint32_t handle)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mConsumers.erase(handle);
    }

    SigConsumer* find(uint32_t handle)
    {
        std::lock_guard<std::mutex> guard(mLock);
        const auto found = mConsumers.find(handle);
        return found != mConsumers.end() ? found->second : nullptr;
    }

private:
    std::mutex mLock;
    std::unordered_map<uint32_t, SigConsumer*> mConsumers;
    uint32_t mLastHandle = 0;
};

ConsumerTable& consumerTable()
{
    static ConsumerTable table;
    return table;
}

}  // namespace

SigConsumer::SigConsumer() : mHandle(consumerTable().add(this)) {}

SigConsumer::SigConsumer(const SigConsumer&) : SigConsumer() {}

SigConsumer& SigConsumer::operator=(const SigConsumer&)
{
    return *this;
}

SigConsumer::~SigConsumer()
{
    consumerTable().remove(mHandle);
}

SigConsumer* SigConsumer::fromHandle(uint32_t handle)
{
    return handle != 0 ? consumerTable().find(handle) : nullptr;
}
