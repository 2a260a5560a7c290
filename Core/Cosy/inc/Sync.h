#pragma once

#include <cstdint>
#include <set>
#include <string>

// One occurrence of a sync in the sync manager's history with the consumers (waiting lists) it has
// answered already: it answers each consumer once, until it happens again.
class Sync
{
public:
    explicit Sync(int32_t number = 0) : syncNumber(number) {}
    virtual ~Sync() = default;
    Sync(const Sync&) = default;
    Sync& operator=(const Sync&) = default;

    void clearConsumers() { consumers.clear(); }
    // Whether the consumer was new to this occurrence.
    bool consume(int32_t consumer) { return consumers.insert(consumer).second; }
    bool isFreeFor(int32_t consumer) const { return consumers.count(consumer) == 0; }
    // "SYNC(<address>): <number> [<consumer>, ...]"
    std::string toString() const;

    int32_t getSyncNumber() const { return syncNumber; }

private:
    int32_t syncNumber;
    std::set<int32_t> consumers;
};
