#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "AppProcess.h"

class TagRegistrationSig;
class TotabSignal;

// The process "TagHandler" of the static core: the module's one registry of tags, per block, and the
// owner of the "TAG:" instructions, which the dynamic core mains register with their parsers. The tag
// job handlers register their tags here with a TagRegistrationSig; "TAG:TAGS?" lists the tags of the
// sender's block. The tags' contents stay with their job handler (the in-memory EEPROM tags are served
// to their clients directly), so every instruction on a named tag answers 616.
//
// Runs on its own thread; one instance per program.
class TagHandler : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    // Tokens of the sixteen instructions: TOKEN_FIRST + row.
    static constexpr int32_t TOKEN_FIRST = 11700;
    static constexpr int32_t TOKEN_TAGS_QUERY = 11701;
    static constexpr int32_t TOKEN_LAST = 11715;
    static constexpr int32_t REPLY_UNKNOWN_TOKEN = 503;
    static constexpr int32_t REPLY_UNKNOWN_TAG = 616;

    TagHandler();
    ~TagHandler() override;

    void sigHandler(SigBase* signal) override;

    // Registers the sixteen "TAG:" instructions, owned by this process, with the parser of the calling
    // block. False when no parser takes them.
    static bool RegisterCommands();

private:
    void handleCommand(TotabSignal* command);
    void handleRegistration(const TagRegistrationSig& registration);
    // The names of the block's tags in name order, joined by ", ".
    std::string tagNames(int32_t block) const;

    // Block id to the names of its registered tags; a block's set is made at its first registration.
    std::map<int32_t, std::set<std::string>> tags;
};
