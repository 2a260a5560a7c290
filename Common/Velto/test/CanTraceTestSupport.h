#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CanTraceFile.h"
#include "CanTraceProcess.h"
#include "FileSystem.h"
#include "OSUtilSignal.h"
#include "TimeOverSignal.h"
#include "VeltoMessage.h"
#include "WaitUntil.h"

// The bytes of a file on the USB drive (empty when there is none).
inline std::vector<uint8_t> UsbFileBytes(const std::string& path)
{
    std::ifstream in(FileSystem::FullPath(FileSystem::USB, path), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteUsbFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FileSystem::mkdirShared(FileSystem::USB, FileSystem::GetDirectory(path));
    std::ofstream out(FileSystem::FullPath(FileSystem::USB, path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One tick of the trace process, handled (with everything sent to it before) when this returns.
inline void TraceTick(CanTraceProcess& trace)
{
    const uint32_t before = trace.GetStatistics().ticks;
    OSUtil::Send(new TimeOverSignal(0, nullptr, CanTraceProcess::TICK_MS, 0), trace.GetPid());
    WaitUntil([&] { return trace.GetStatistics().ticks > before; });
}

// A directed message of the given type from node to destination with data bytes 1 to 7.
inline VeltoMessage TraceMessage(uint32_t channel, uint32_t node, uint32_t destination, uint32_t type,
                                 uint8_t fill = 0x41)
{
    VeltoMessage message;
    VeltoMsgBuild(message, channel, true, node, destination);
    VeltoMsgSetHeader(message, type, destination);
    for (int i = 1; i < 8; ++i)
        message.data[i] = fill;
    return message;
}
