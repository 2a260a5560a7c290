/*
 * Finds the file of the running program or of the module that contains an address; an empty string
 * means that it was not found.
 */
#include "ModulePath.h"

#include <climits>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

std::string ModulePath::ProgramPath()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
    // readlink does not report a cut: a full buffer may hold a shortened path and is refused.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(path))
        return {};
    return std::string(path, static_cast<size_t>(length));
}

std::string ModulePath::ModuleOf(const void* address)
{
    Dl_info info;
    struct link_map* module = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP) == 0 || module == nullptr)
        return {};
    // The program itself has no name in the loader's list.
    if (module->l_name == nullptr || module->l_name[0] == '\0')
        return ProgramPath();
    return module->l_name;
}

bool ModulePath::IsLibraryFileName(std::string_view path)
{
    size_t dot = path.rfind('.');
    // "libx.so" passes, "libx.so.1" does not, as only the part after the last dot counts.
    return dot != std::string_view::npos && path.substr(dot + 1) == "so";
}
