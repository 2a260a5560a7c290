#pragma once

#include <cstdint>

#include "AppProcess.h"

class TotabSignal;

// The process "TagHandler" of the static core: the module's one registry of tags, per block, and the
// owner of the "TAG:" instructions, which the dynamic core mains register with their parsers. No tag
// job handler of this build registers its tags here (the in-memory EEPROM tags are served to their
// clients directly), so the registry holds no tag: every instruction on a named tag answers 616 (tag
// unknown in the sender's block) and "TAG:TAGS?" an empty list.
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
};
