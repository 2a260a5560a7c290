#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

// A fresh folder of its own for one test, removed with everything in it at the end: the root folder of a
// program that the test starts, which must outlive it.
class TestFolder
{
public:
    explicit TestFolder(const std::string& name)
        : path((std::filesystem::temp_directory_path() /
                (name + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++)))
                   .string())
    {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TestFolder()
    {
        std::error_code code;
        std::filesystem::remove_all(path, code);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& Path() const { return path; }

    // The program's test-mode file in the folder's FLASH: its module cores start in test mode.
    void WriteTestModeFile() const
    {
        const std::filesystem::path file = std::filesystem::path(path) / "FLASH" / "Testmode.txt";
        std::filesystem::create_directories(file.parent_path());
        Write(file.string(), "");
    }

    static void Write(const std::string& file, const std::string& text)
    {
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string Read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    static inline int counter = 0;
    std::string path;
};
