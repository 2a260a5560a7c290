#pragma once

#include <string>
#include <string_view>

// Paths of the running program and of the module (program or shared library) that holds some code. Any
// thread may call it.
class ModulePath
{
public:
    // The program file (/proc/self/exe); empty when the host cannot tell.
    static std::string ProgramPath();

    // The file of the program or shared library that contains the address; empty when none does.
    static std::string ModuleOf(const void* address);

    // The name is that of a shared library: the text after its last "." is exactly "so".
    static bool IsLibraryFileName(std::string_view path);
};
