#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// A folder of the program's root on a file system of its own of a few hundred kilobytes, which the test
// fills to its last byte: a small full drive. Mounting it needs the right to mount (the tests' container
// gives it); without that Mounted() is false and the test skips. Used on the test's thread.
class SmallDrive
{
public:
    SmallDrive(const std::string& folder, size_t kilobytes) : folder(folder)
    {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
        mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallDrive()
    {
        if (mounted)
            (void)::umount2(folder.c_str(), MNT_DETACH);
    }
    SmallDrive(const SmallDrive&) = delete;
    SmallDrive& operator=(const SmallDrive&) = delete;

    bool Mounted() const { return mounted; }
    // Fills what the drive has free with one file: then no file can grow or be made on it.
    void Fill() const
    {
        const int file = ::open(Filler().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (file < 0)
            return;
        const std::string block(4096, 'f');
        for (size_t size = block.size(); size > 0; size /= 2)
            while (::write(file, block.data(), size) == static_cast<ssize_t>(size))
            {
            }
        (void)::close(file);
    }
    // Gives the space back.
    void Empty() const { std::filesystem::remove(Filler()); }

private:
    std::string Filler() const { return folder + "/filler"; }

    const std::string folder;
    bool mounted = false;
};
