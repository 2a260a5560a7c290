#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "AppProcess.h"

class InstrSetWriter;
class ListSignal;
class TotabSignal;

// The instrument settings of a module-like core, "InstrSetProcess": up to 100 named text settings
// that the CONFIG: commands set, read and delete. The map in memory answers every command at once;
// the writer process it owns follows with the files in the order of the changes. At INIT phase 5 the
// settings are read back from their files. A key names its file, so a key that is no plain file name
// is refused.
//
// Its handlers run on its own thread.
class InstrSetProcess : public AppProcess
{
public:
    static constexpr int32_t MAX_KEYS = 100;
    static constexpr size_t MAX_KEY_LENGTH = 48;
    static constexpr size_t MAX_VALUE_LENGTH = 500;
    static constexpr int32_t REPLY_BAD_ARGUMENT = 502;
    static constexpr int32_t REPLY_FULL = 772;
    static constexpr const char* LISTING = "INSTRUMENT_SETTINGS";

    // Creates and starts the writer.
    InstrSetProcess();
    // Ends the process, then the writer.
    ~InstrSetProcess() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;

    // Whether key can be a setting's key and so its file's name: 1 to 48 characters, no "/", "\" or
    // control character, not "." or "..", not ending like the writer's temporary files.
    static bool isValidKey(const std::string& key);

private:
    void handleCommand(TotabSignal* command);
    // The reply codes: 0, or the code of the refusal.
    int32_t set(const std::string& key, const std::string& value);
    int32_t remove(const std::string& key);
    void list(ListSignal* job);
    void readFiles();
    void toWriter(int32_t job, const std::string& key = "", const std::string& value = "");

    std::unique_ptr<InstrSetWriter> writer;
    std::map<std::string, std::string> settings;
};
