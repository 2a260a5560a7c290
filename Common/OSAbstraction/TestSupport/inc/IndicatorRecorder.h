#pragma once

#include "HostPostIndicator.h"

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

// Records the host-indicator posts (indicator, value) while it lives. Any thread may post; the test's
// thread makes, reads and drops it.
class IndicatorRecorder
{
public:
    IndicatorRecorder()
    {
        std::lock_guard<std::mutex> guard(lock());
        posts().clear();
        SetHostIndicatorReceiver(&record);
    }
    ~IndicatorRecorder() { SetHostIndicatorReceiver(nullptr); }
    IndicatorRecorder(const IndicatorRecorder&) = delete;
    IndicatorRecorder& operator=(const IndicatorRecorder&) = delete;

    static std::vector<std::pair<HostIndicator, int32_t>> Posts()
    {
        std::lock_guard<std::mutex> guard(lock());
        return posts();
    }
    // The values posted to one indicator, in order.
    static std::vector<int32_t> PostsOf(HostIndicator indicator)
    {
        std::vector<int32_t> values;
        for (const auto& post : Posts())
            if (post.first == indicator)
                values.push_back(post.second);
        return values;
    }

private:
    static void record(HostIndicator indicator, int32_t value)
    {
        std::lock_guard<std::mutex> guard(lock());
        posts().emplace_back(indicator, value);
    }
    static std::mutex& lock()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::pair<HostIndicator, int32_t>>& posts()
    {
        static std::vector<std::pair<HostIndicator, int32_t>> list;
        return list;
    }
};
