#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"

class TagActivationCmdSig;
class TagClientRegistrationSig;
class TagConfigurationCmdSig;
class TagDataCmdSig;
class TagErrorSig;
class TagFieldsCmdSig;
class TagObject;
class TagRegisterExtraBlockSig;
class TagStatusCmdSig;
class TagTestProc;
class TagTestSig;
class DiagBuffer;
class TagReadSig;
class TagRegistrationSig;
class TagUnregistrationSig;
class TotabSignal;
class TraceScope;

// The process "TagHandler" of the static core: the module's one registry of tags, per block, and the
// only place where tag objects live. The tag job handlers register and unregister their tags here and
// report every read and error; the controller reaches the tags through the "TAG:" instructions, which
// the dynamic core mains register with their parsers. A command finds the tags of its sender's block,
// and the static core's tags that the block has been allowed to use.
//
// Runs on its own thread; one instance per program.
class TagHandler : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    // Tokens of the sixteen instructions, before the library's command token offset.
    static constexpr int32_t TOKEN_TEST_QUERY = 11700;
    static constexpr int32_t TOKEN_TAGS_QUERY = 11701;
    static constexpr int32_t TOKEN_ACT = 11702;
    static constexpr int32_t TOKEN_DEACT = 11703;
    static constexpr int32_t TOKEN_FIELDS_QUERY = 11704;
    static constexpr int32_t TOKEN_SET = 11705;
    static constexpr int32_t TOKEN_GET_QUERY = 11706;
    static constexpr int32_t TOKEN_DEL = 11707;
    static constexpr int32_t TOKEN_CONFIG = 11708;
    static constexpr int32_t TOKEN_CONFIG_QUERY = 11709;
    static constexpr int32_t TOKEN_STAT_QUERY = 11710;
    static constexpr int32_t TOKEN_MEM_QUERY = 11711;
    static constexpr int32_t TOKEN_DUMP = 11712;
    static constexpr int32_t TOKEN_TEST = 11713;
    static constexpr int32_t TOKEN_UNLOCK = 11714;
    static constexpr int32_t TOKEN_CLEAR = 11715;
    static constexpr int32_t REPLY_UNKNOWN_TOKEN = 503;
    static constexpr int32_t REPLY_REFUSED = 615;
    static constexpr int32_t REPLY_UNKNOWN_TAG = 616;
    static constexpr int32_t REPLY_LOCKED = 619;
    static constexpr int32_t REPLY_WRONG_CODE = 623;
    static constexpr int32_t REPLY_TEST_RUNS = 625;
    // Events of type 'V' of the tag tests, with the tag object's serial as parameter.
    static constexpr int32_t EVENT_TYPE = 'V';
    static constexpr int32_t EVENT_TEST_DONE = 10600;
    static constexpr int32_t EVENT_TEST_STARTED = 10601;
    static constexpr int32_t EVENT_TEST_FAILED = 10602;
    static constexpr int32_t MAIN_FIRMWARE_CORE = 2;

    // The trace scope "TagHandler" of the process, its tag objects and their fields, shared by their
    // source files (a scope name stands for one scope only).
    static TraceScope& traceScope();

    TagHandler();
    ~TagHandler() override;

    void sigHandler(SigBase* signal) override;
    // Phase 1: the own block becomes the static core; phase 2 makes the buffer "TAGTEST".
    void DefaultInitHandler(InitSignal* signal) override;
    // Phase 5 destroys the buffer "TAGTEST".
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // Registers the sixteen "TAG:" instructions, owned by this process, with the parser of the calling
    // block. False when no parser takes them.
    static bool RegisterCommands();
    // The text of a tag status value.
    static const char* StatusText(int32_t status);

private:
    using TagMap = std::map<std::string, std::unique_ptr<TagObject>>;

    void handleCommand(TotabSignal* command);
    // The command on a found tag: its result.
    int32_t perform(int32_t token, TotabSignal* command, TagObject& tag, bool viaStaticCore);
    void handleRegistration(const TagRegistrationSig& registration);
    void handleUnregistration(const TagUnregistrationSig& unregistration);
    void handleRead(TagReadSig* read);
    void handleError(TagErrorSig* error);
    // Client command signals, answered with their result.
    void handleActivation(TagActivationCmdSig& command);
    void handleConfiguration(TagConfigurationCmdSig& command);
    void handleData(TagDataCmdSig& command);
    int32_t performData(TagDataCmdSig& command, TagObject& tag);
    void handleFields(TagFieldsCmdSig& command);
    void handleStatus(TagStatusCmdSig& command);
    void handleClientRegistration(const TagClientRegistrationSig& registration);
    void enableStaticCoreTag(const TagRegisterExtraBlockSig& request);
    // The tag a client signal names: the sender's block only.
    TagObject* findForClient(const SigBase& signal, const std::string& name) const;
    // One TagEventSig to each client of the tag, in the order of registration.
    void notifyClients(const TagObject& tag, int32_t event, int32_t capacity, int32_t used,
                       const std::string& names) const;
    TagObject* find(int32_t block, const std::string& name) const;
    // The block's tag, else an enabled static-core tag (viaStaticCore set).
    TagObject* findForCommand(int32_t block, const std::string& name, bool& viaStaticCore) const;
    // The running test of the tag object, or none.
    TagTestProc* runningTest(const TagObject& tag) const;
    void startTest(TagObject& tag, uint32_t runs);
    void stopTest(const TagObject& tag);
    void handleTestResult(TagTestSig* result);
    // The test event to the event target of the tag's block, from a main firmware's core only.
    static void sendTestEvent(int32_t number, int32_t block, int32_t tagSerial);
    // The tag's block as "type:serial" for the lines of "TAGTEST".
    static std::string blockText(int32_t block);
    // The names of the block's tags in name order, then its enabled static-core tags, joined by ", ".
    std::string tagNames(int32_t block) const;

    int32_t staticCore = -1;
    std::map<int32_t, TagMap> tags;
    std::map<int32_t, std::vector<std::string>> enabledStaticTags;
    std::vector<std::unique_ptr<TagTestProc>> runningTests;
    std::unique_ptr<DiagBuffer> testBuffer;
};
