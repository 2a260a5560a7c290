#pragma once

#include "AppProcess.h"

class InstrSetSig;

// The file side of the instrument settings, "InstrSetWriter": carries out the jobs of the settings
// process one after the other, so that a command never waits for the file system. One file per key in
// the folder "InstrumentSettings" of the FLASH drive, holding the value and a line feed; a file is
// replaced whole, through a temporary file. File errors are traced, not reported. Its handler runs on
// its own thread.
class InstrSetWriter : public AppProcess
{
public:
    static constexpr const char* FOLDER = "InstrumentSettings";

    InstrSetWriter();
    ~InstrSetWriter() override;

    void sigHandler(SigBase* signal) override;

    // The drive-relative path of the file of key.
    static std::string pathOf(const std::string& key);

private:
    void carryOut(const InstrSetSig& job);
};
