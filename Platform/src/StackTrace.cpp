#include "StackTrace.h"

#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

namespace
{
std::string demangle(const char* name)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || readable == nullptr)
        return name;
    std::string text = readable;
    std::free(readable);
    return text;
}
} // namespace

std::vector<StackTrace::Frame> StackTrace::Capture(int maxFrames)
{
    std::vector<Frame> frames;
    if (maxFrames <= 0)
        return frames;
    std::vector<void*> addresses(static_cast<size_t>(maxFrames) + 1);
    int count = backtrace(addresses.data(), static_cast<int>(addresses.size()));
    // Slot 0 is Capture itself.
    for (int index = 1; index < count; ++index)
    {
        Frame frame{addresses[index], {}};
        Dl_info info;
        if (dladdr(addresses[index], &info) != 0 && info.dli_sname != nullptr)
            frame.symbol = demangle(info.dli_sname);
        frames.push_back(std::move(frame));
    }
    return frames;
}
