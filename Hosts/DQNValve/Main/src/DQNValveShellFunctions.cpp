// The hosted cluster valve's debug-shell functions: the write and read-back of its non-volatile test
// blocks, and the placeholder of the valve-path test.
#include "DQNValveTestBlocks.h"
#include "NVRAMHandler.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <cstring>
#include <string>

namespace
{
// The text of a block: up to its first zero byte.
std::string blockText(const uint8_t (&bytes)[DQNValveTestBlocks::SIZE])
{
    const void* end = std::memchr(bytes, 0, sizeof bytes);
    const size_t length = end == nullptr ? sizeof bytes : static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes);
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

int nvramTest(StringTokenizer& arguments)
{
    int block = 0;
    if (!arguments.GetInt(0, block) || (block != 0 && block != 1))
    {
        TRACE_FORCE_STREAM("NVRamTestDqnSlave: block 0 or 1 expected");
        return TraceFunction::SUCCESS;
    }
    NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
    const int32_t handle = DQNValveTestBlocks::handle(block);
    if (nvram == nullptr || handle == DQNValveTestBlocks::NONE)
    {
        TRACE_FORCE_STREAM("NVRamTestDqnSlave: no test block in this core");
        return TraceFunction::SUCCESS;
    }
    std::string text;
    if (arguments.GetString(1, text))
    {
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        // A shorter text is padded with zero bytes, a longer one cut at the block's size.
        uint8_t bytes[DQNValveTestBlocks::SIZE] = {};
        std::memcpy(bytes, text.data(), std::min<size_t>(text.size(), sizeof bytes));
        (void)nvram->write(handle, bytes, sizeof bytes);
        TRACE_FORCE_STREAM("NVRamTestDqnSlave: Written " << block << " " << blockText(bytes));
    }
    uint8_t bytes[DQNValveTestBlocks::SIZE] = {};
    (void)nvram->read(handle, bytes, sizeof bytes);
    TRACE_FORCE_STREAM("NVRamTestDqnSlave: Read " << block << " " << blockText(bytes));
    return TraceFunction::SUCCESS;
}

int valvePathTest(StringTokenizer&)
{
    return TraceFunction::SUCCESS;
}

TraceFunction nvramTestFunction(&nvramTest, "NVRamTestDqnSlave( int:0NV_1Flash [string:anyPrintable] )");
TraceFunction valvePathTestFunction(&valvePathTest, "DQNClusterValve_Test_RS_ValvePath()");
}  // namespace
