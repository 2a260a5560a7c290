#include "ModulePath.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
void functionOfThisProgram()
{
}
} // namespace

TEST(ModulePathTest, ProgramAndLibraryPaths)
{
    std::string program = ModulePath::ProgramPath();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ('/', program.front());
    EXPECT_NE(std::string::npos, program.find("PlatformTest"));
    EXPECT_EQ(program, ModulePath::ModuleOf(reinterpret_cast<const void*>(&functionOfThisProgram)));
    std::string library = ModulePath::ModuleOf(reinterpret_cast<const void*>(&getpid));
    EXPECT_NE(std::string::npos, library.find("libc.so")) << library;
    EXPECT_EQ("", ModulePath::ModuleOf(nullptr));
}

TEST(ModulePathTest, LibraryFileNames)
{
    const struct
    {
        const char* path;
        bool library;
    } cases[] = {
        {"/opt/lib/libVardometaSimul.so", true}, {".so", true},           {"/opt/lib/x.SO", false},
        {"/opt/bin/PelkoHost.exe", false},       {"/opt/bin/PelkoHost", false}, {"", false},
        {"so", false},                           {"libc.so.6", false},    {"/dir.so/program", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.library, ModulePath::IsLibraryFileName(c.path)) << c.path;
}
