#pragma once

#include <memory>
#include <string>

class DiagRecorder;

// The diagnostic buffers of the diagnosis, as the static misc base records into them.
// Slot: ServiceSlot<DiagRecorderMaker>. Called by the static misc base, on the thread that builds it or
// on its own process's thread.
class DiagRecorderMaker
{
public:
    // A buffer of that name and header text, storage kind (2 FLASH) and its three size parameters.
    virtual std::unique_ptr<DiagRecorder> create(const std::string& name, const std::string& header, int storage,
                                                 int size1, int size2, int size3) = 0;

protected:
    ~DiagRecorderMaker() = default;
};
