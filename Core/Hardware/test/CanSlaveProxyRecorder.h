#pragma once

#include "CanSlaveAppSig.h"
#include "ProcessTestSupport.h"

#include <mutex>
#include <string>
#include <vector>

// A process "CanSlaveProxy" in the test's block that records what a slave core's service sends its
// proxy: "reg <group>" for a registration, "app <group>,<command>:<byte>,<byte>..." for a message.
// Made and read on the test's thread; it records on its own.
class CanSlaveProxyRecorder
{
public:
    CanSlaveProxyRecorder()
    {
        process.onSignal = [this](SigBase* signal) {
            std::string line;
            if (auto* registration = signalCast<CanSlaveAppRegSig>(signal))
                line = "reg " + std::to_string(registration->getGroup());
            else if (auto* data = signalCast<CanSlaveAppDataSig>(signal))
            {
                uint8_t bytes[CanSlaveAppDataSig::MAX_DATA_LENGTH];
                const uint8_t count = data->copyData(bytes, sizeof bytes);
                line = "app " + std::to_string(data->getGroup()) + "," + std::to_string(data->getCommand()) + ":";
                for (uint8_t i = 0; i < count; ++i)
                    line += (i > 0 ? "," : "") + std::to_string(bytes[i]);
            }
            signal->free();
            std::lock_guard<std::mutex> guard(lock);
            lines.push_back(line);
        };
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> guard(lock);
        return lines;
    }

    RecordingProcess process;
    ScopedProcess scoped{process, "CanSlaveProxy"};

private:
    std::mutex lock;
    std::vector<std::string> lines;
};
