#include "DiagBuffer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

DiagBuffer::DiagBuffer(const std::string& name, const std::string& lineFormat) : name(name), lineFormat(lineFormat)
{
}

DiagBuffer::DiagBuffer(const std::string& name, const std::string& lineFormat, int storageKind, size_t entryCount,
                       int further1, int further2)
    : name(name),
      lineFormat(lineFormat),
      storageKind(storageKind),
      entryCount(std::clamp<size_t>(entryCount, 1, MAX_ENTRIES)),
      further1(further1),
      further2(further2)
{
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
    MutexLock guard(mutex);
    if (entries.size() == entryCount)
        entries.pop_front();
    entries.emplace_back(text);
}

std::vector<std::string> DiagBuffer::getEntries() const
{
    MutexLock guard(mutex);
    return {entries.begin(), entries.end()};
}
