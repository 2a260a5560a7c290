/*
 * Names, writes and rotates the trace files on the USB drive. Lines are written to a file that the
 * caller has opened, while archiving works by file name alone. No state is kept between calls: the
 * place in the archive ring is found again from the names present on the drive, which is why
 * archiving leaves a gap behind the newest archive.
 */
#include "USBTraceFilePair.h"

#include "FileSystem.h"

const char* USBTraceFilePair::fileName(bool first)
{
    return first ? "TRC_A.TXT" : "TRC_B.TXT";
}

std::string USBTraceFilePair::archiveName(int32_t number)
{
    char name[32];
    std::snprintf(name, sizeof name, "TRC-%04d.TXT", static_cast<int>(number));
    return name;
}

void USBTraceFilePair::writeLine(FILE* file, const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() + 8);
    for (char character : text)
    {
        if (character == '\n')
            bytes += '\r';
        bytes += character;
    }
    bytes += "\r\n";
    std::fwrite(bytes.data(), 1, bytes.size(), file);
}

void USBTraceFilePair::archive(int32_t fileCount)
{
    const std::string first = fileName(true);
    const std::string second = fileName(false);
    FileSystem::FindData firstInfo;
    FileSystem::FindData secondInfo;
    const bool hasFirst = FileSystem::getFileInfo(FileSystem::USB, first, firstInfo);
    const bool hasSecond = FileSystem::getFileInfo(FileSystem::USB, second, secondInfo);
    if (!hasFirst && !hasSecond)
        return;
    const std::string& kept = hasFirst && (!hasSecond || firstInfo.size > secondInfo.size) ? first : second;
    int32_t next = 1;
    bool renamed = false;
    // With a file count of 3 and only TRC-0001 present, the kept file becomes TRC-0002 and next is
    // 3; a rename to TRC-0003 wraps next to 1.
    for (int32_t number = 1; number <= fileCount; ++number)
    {
        if (!FileSystem::exists(FileSystem::USB, archiveName(number)))
        {
            renamed = FileSystem::rename(FileSystem::USB, kept, archiveName(number));
            next = number < fileCount ? number + 1 : 1;
            break;
        }
    }
    // Next is still 1 when the loop found no free name, so TRC-0001 makes room for a later call.
    if (FileSystem::exists(FileSystem::USB, archiveName(next)))
        FileSystem::remove(FileSystem::USB, archiveName(next));
    // With archive names to use, a kept file that got none (every name taken, or the rename failed)
    // holds the newest trace and stays where it is; without any archive name the pair is dropped.
    const bool keepInPlace = fileCount > 0 && !renamed;
    for (const std::string& name : {first, second})
        if (!(keepInPlace && name == kept))
            FileSystem::remove(FileSystem::USB, name);
}
