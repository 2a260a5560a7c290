#include "ProcessTimers.h"

#include <atomic>

namespace
{
// Constant-initialised, so that the timer part's registrar may install the maker from any file.
constinit std::atomic<ProcessTimers::Maker> maker{nullptr};
}  // namespace

void ProcessTimers::SetMaker(Maker newMaker)
{
    maker.store(newMaker);
}

ProcessTimers* ProcessTimers::Make(int32_t pid)
{
    const Maker make = maker.load();
    return make != nullptr ? make(pid) : nullptr;
}
