#include "SlaveTextFilter.h"

#include <utility>

bool SlaveTextFilter::repeats(const Arrival& arrival, const std::string& text, uint32_t now)
{
    return static_cast<uint64_t>(arrival.time) + REPEAT_SECONDS >= now && arrival.text == text;
}

bool SlaveTextFilter::admit(const std::string& text, uint32_t now)
{
    const bool entered = !repeats(newest, text, now) && !repeats(older, text, now);
    older = std::move(newest);
    newest = Arrival{text, now};
    return entered;
}
