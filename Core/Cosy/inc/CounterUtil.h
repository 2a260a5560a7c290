#pragma once

#include <cstdint>

class SyncBusMessage;

// The client side of the block's counters: each operation sends one counter signal to the block's
// counter manager (nothing without one). A change of a bus-wide counter with broadcast 1 also goes to
// every other node, whose sync manager applies it there with broadcast 0. Any process may call them.
// addressWord names the consumer (a SigConsumer handle of the calling process, 0 for none) that takes
// the signal when the counter manager answers it; without one the caller's own handler does.
namespace CounterUtil
{
constexpr int32_t OWN_SYNC_BASE = 2100000000;

void inc(int32_t counter, int32_t sync);
void incEx(int32_t counter, int32_t broadcast, int32_t sync, uint16_t node, int32_t counterKind,
           uint32_t addressWord = 0);
void dec(int32_t counter, int32_t sync, int32_t stamp, int32_t counterKind);
void decEx(int32_t counter, int32_t broadcast, int32_t sync, int32_t stamp, uint16_t node, int32_t counterKind,
           uint32_t addressWord = 0);
void incReload(int32_t counter, int32_t broadcast, uint16_t node, uint32_t addressWord = 0);
void decReload(int32_t counter, int32_t broadcast, uint16_t node, uint32_t addressWord = 0);
void getValue(int32_t counter, uint32_t addressWord = 0);
void set(int32_t counter, int32_t value, uint32_t addressWord = 0);
void setIfZero(int32_t counter, int32_t value, uint32_t addressWord = 0);
void setLowerThreshold(int32_t counter, int32_t threshold, uint32_t addressWord = 0);
void setUpperThreshold(int32_t counter, int32_t threshold, uint32_t addressWord = 0);
void setTimeout(int32_t counter, int32_t timeout, uint32_t addressWord = 0);
// Deletes the counters first..last and the analysis-phase counter.
void clearCounters(int32_t first, int32_t last);
void clearAllCounters();
// The sync that counter n raises when it is an own-sync counter.
int32_t counterSync(int32_t n);

// The calling block's bus node, through which counter changes and sync clears reach the other nodes;
// the block's entry goes when the block's sync manager ends.
void registerBusPid(int32_t pid);
void unregisterBusPid(int32_t block);
// Sends the message to every node through the calling block's bus node; traced and dropped when the
// block has none.
void broadcast(const SyncBusMessage& message);
// Sends the message to every node through the bus node pid (the message is dropped for pid 0); the bus
// node gives it back to the calling block's sync manager.
void sendToBus(const SyncBusMessage& message, int32_t busPid);
}  // namespace CounterUtil
