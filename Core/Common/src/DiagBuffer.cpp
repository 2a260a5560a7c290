#include "DiagBuffer.h"

#include "DiagStorage.h"
#include "OSUtilClock.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

DiagBuffer::DiagBuffer(const std::string& name, const std::string& lineFormat, size_t capacity)
    : name(name), lineFormat(lineFormat), capacity(std::clamp<size_t>(capacity, 1, MAX_ENTRIES))
{
}

DiagBuffer::DiagBuffer(const std::string& name, const std::string& lineFormat, int storageKind, size_t capacity,
                       int further1, int further2)
    : DiagBuffer(name, lineFormat, capacity)
{
    this->storageKind = storageKind;
    this->further1 = further1;
    this->further2 = further2;
    std::unique_ptr<DiagStorage> kept;
    if (storageKind == STORAGE_FLASH)
        kept = makeDiagFlashStorage(name, this->capacity);
    else if (storageKind == STORAGE_NVRAM)
        kept = makeDiagNvramStorage(name, this->capacity, further1, further2);
    MutexLock guard(mutex);
    storage = std::move(kept);
    catchUp();
}

void DiagBuffer::catchUp() const
{
    if (!storage || loaded || !storage->ready())
        return;
    loaded = true;
    std::deque<std::string> kept = storage->load();
    for (const EarlyEntry& entry : early)
    {
        storage->store(entry.text, entry.seconds, entry.milliseconds);
        kept.push_back(entry.text);
    }
    early.clear();
    while (kept.size() > capacity)
        kept.pop_front();
    entries = std::move(kept);
}

DiagBuffer::~DiagBuffer() = default;

void DiagBuffer::enter(const char* format, ...)
{
    char text[MAX_ENTRY_LENGTH + 1];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format != nullptr ? format : lineFormat.c_str(), arguments);
    va_end(arguments);
    if (length < 0)
        return;
    uint32_t milliseconds = 0;
    const auto seconds = static_cast<uint32_t>(OSUtil::GetTime(&milliseconds));
    MutexLock guard(mutex);
    catchUp();
    if (storage && loaded)
        storage->store(text, seconds, milliseconds % 1000);
    else if (storage)
        early.push_back({text, seconds, milliseconds % 1000});
    if (entries.size() >= capacity)
        entries.pop_front();
    entries.emplace_back(text);
}

std::vector<std::string> DiagBuffer::getEntries() const
{
    MutexLock guard(mutex);
    catchUp();
    return {entries.begin(), entries.end()};
}
