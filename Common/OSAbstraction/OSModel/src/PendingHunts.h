#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct QueueElement;

// Hunts not yet answered: each waits, with its hunt signal already copied into an element addressed to
// the hunter, for an object process of the name to start. Entries never expire.
class PendingHunts
{
public:
    static PendingHunts& Instance();

    // The lock of the list; Hunt holds it across its walk of the table so that no process can start
    // unseen between the walk and the entry.
    std::mutex& Lock() { return mutex; }
    // Adds an entry; the caller holds the lock.
    void AddLocked(const char* name, int32_t userWord, QueueElement* element);
    // Delivers the hunt signal of every entry for name to its hunter, from sender, and drops the entries.
    void Answer(const char* name, int32_t sender);

private:
    struct Entry
    {
        std::string name;
        int32_t userWord;
        QueueElement* element;
    };

    std::mutex mutex;
    std::vector<Entry> entries;
};
