#pragma once

#include <cstdint>
#include <string>

// The version information of the cores: one implementation per core, made and destroyed by core type.
// This is the part the static core uses: the single-core implementation of the resident (1) and the
// main (2) firmware. Made and destroyed on the thread of its core's manager; then used as VersionInfo
// says.
class VersionInfoExtended
{
public:
    // Makes the implementation of the calling block for the core type; types other than 1 and 2 panic.
    static void Create(int32_t coreType, const std::string& name, const std::string& text1, const std::string& text2);
    // Destroys the calling block's implementation and removes its entry.
    static void Destroy();
    // The last step of the start; the single-core implementations have nothing left to check.
    static void FinishStart();
};
