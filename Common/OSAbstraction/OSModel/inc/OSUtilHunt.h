#pragma once

#include <cstdint>

class SigBase;

// Finding a process by name (an operation of OSUtil, OSUtil.h).
namespace OSUtil
{
// Finds a live process by name: the first made in the caller's block, else the first made in the block
// made first (the first core in start order), the same one every time. A hunt signal (copied
// at once, the object freed) is delivered to the caller with the found process as sender, now or when
// a process of that name starts. A hunt signal whose class has no factory is freed and never
// delivered (it could not be made again from its copy); the hunt answers as without one.
[[nodiscard]] bool Hunt(const char* name, int32_t userWord, int32_t* pid, SigBase* huntSignal);
}  // namespace OSUtil
