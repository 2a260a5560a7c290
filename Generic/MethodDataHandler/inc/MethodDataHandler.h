#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "AppProcess.h"
#include "MethodStore.h"

class EventSignal;
class InstructionSignal;
class ListSignal;
class ListSignalHandler;
class TotabSignal;

// The method-data service of a dynamic core, "MethodDataHandler": saves the module's setup as named
// method files (collected through the list jobs of the command units), replays them as instructions
// to the parser, names the active, error and auto-on methods, keeps key/value data files and the
// validity and checksum of the transferred instrument settings. Its folders are on the FLASH drive in
// a module-like core, on the RAM drive otherwise.
//
// Its handlers run on its own thread.
class MethodDataHandler : public AppProcess
{
public:
    // The command-unit id of the instructions that the service replays and the list jobs of its saves.
    static constexpr int32_t CU_ID = static_cast<int32_t>(0x80001213u);
    static constexpr size_t MAX_NAME_LENGTH = 48;

    explicit MethodDataHandler(bool moduleLike);
    ~MethodDataHandler() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    enum PendingKind
    {
        KIND_LOAD = 0,
        KIND_ERROR = 1,
        KIND_AUTO_ON = 2,
    };
    struct Save;

    void onInstruction(InstructionSignal* answer);
    void onCommand(TotabSignal* command);
    int32_t handleCommand(TotabSignal* command);
    void onEvent(EventSignal* event);
    void onList(ListSignal* signal);

    int32_t load(TotabSignal* command, bool checkModified);
    int32_t startSave(TotabSignal* command, bool overwrite);
    void writeMethodFile(ListSignal& answer, Save& save);
    // 0 when the instructions were sent; 501, 203 or 200 otherwise.
    int32_t replay(const std::string& name, const std::string& sections);
    void endReplay();
    int32_t deleteMethod(const std::string& name);
    int32_t resetMethods(TotabSignal* command);
    int32_t next(TotabSignal* command);
    int32_t nameMethod(TotabSignal* command, MethodStore::MarkerKind kind, uint32_t refused);
    void runMethod(PendingKind kind);
    void carryOutFlags(PendingKind kind, uint32_t flags);
    void listMethods(ListSignal& job);

    int32_t setData(TotabSignal* command);
    int32_t getData(TotabSignal* command);
    int32_t deleteData(TotabSignal* command);
    int32_t firstKey(TotabSignal* command);
    int32_t nextKey(TotabSignal* command);
    int32_t setInstrumentSettings(TotabSignal* command);

    void setAnnotation(const std::string& text);
    bool isModified() const;
    void setModified(bool on);
    int32_t storageCode() const;
    // Copies a non-volatile cell; false (value unchanged) when the core has none.
    bool readCell(int32_t handle, void* value, uint32_t size) const;
    // After a cold start of the non-volatile memory: no annotation, no active, error or auto-on method,
    // not modified.
    void forgetActiveState();

    MethodStore store;
    FileSystem::Drive drive;
    std::unique_ptr<ListSignalHandler> lister;
    std::string annotation;
    int32_t parserPid = 0;
    bool errorMethodRunning = false;
    bool autoOnRunning = false;
    TotabSignal* pendingLoad = nullptr;
    PendingKind pendingKind = KIND_LOAD;
    uint32_t pendingFlags = 0;
    int32_t outstanding = 0;
    bool replayFailed = false;
    // Whether the active method was modified, kept here when the block has no modify agent.
    bool modified = false;
    uint8_t isetValid = 0;
    uint32_t isetCrc = 0;
    int32_t isetValidHandle = -1;
    int32_t isetCrcHandle = -1;
};
