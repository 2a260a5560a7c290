#pragma once

#include <cstdint>
#include <string>

// The repetition filter of the slave protocol texts: a text that arrived as one of the last two texts
// within the last 5 seconds is not entered again. Used on the thread of its owner.
class SlaveTextFilter
{
public:
    static constexpr uint32_t REPEAT_SECONDS = 5;

    // Whether text, arriving at now (seconds), is entered; every call becomes the newest arrival.
    bool admit(const std::string& text, uint32_t now);

private:
    struct Arrival
    {
        std::string text;
        uint32_t time = 0;
    };
    static bool repeats(const Arrival& arrival, const std::string& text, uint32_t now);

    Arrival newest;
    Arrival older;
};
