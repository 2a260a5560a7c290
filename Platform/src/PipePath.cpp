/*
 * Maps a pipe name to a path in the runtime folder, using the part after the last backslash in
 * lower case, so names that differ only in case share one path.
 */
#include "PipePath.h"

#include <cctype>
#include <cstdlib>

std::string PipePath(const std::string& pipeName)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime != nullptr && runtime[0] != '\0' ? runtime : "/tmp";
    const size_t slash = pipeName.rfind('\\');
    std::string name = slash == std::string::npos ? pipeName : pipeName.substr(slash + 1);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folder + "/velto-" + name;
}
