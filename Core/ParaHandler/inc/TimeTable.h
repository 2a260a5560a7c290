#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"
#include "TimeTableCommands.h"

class ChronologicalOrder;
class DiagCounter;
class EnableChronologySig;
class InsertNewHomeValueSig;
class InsertPointInTimeSig;
class InstructionSignal;
class ListSignal;
class ParserSignal;
class QueryChronologySizeSig;
class RunTimerRunStartSignal;
class RunTimerRunStopSignal;
class SpreadParametersAroundSig;
class StoreTTLineNVSignal;
class StumblingBlockSig;
class StumblingSwitch;
class TTStorage;
class TotabSignal;

// The time table of a block, the process "TimeTable": the timed entries of a run ("AT", a time in seconds
// and an instruction), one chronology per upper-case mnemonic, a time-table-able parameter's with its HOME
// value at INFINITE. During a run it waits for the next point through its stumbling switch; when the run
// count reaches it every chronology acts on it and sends the due instruction or time pattern to the
// owner. At run stop the HOME values return. Entries are kept in NV-RAM lines and reloaded through the
// Parser at start-up.
//
// All its state changes on its own thread; other processes reach it by signals and find it through
// getPidOfBlock.
class TimeTable : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t DEFAULT_MAX_ENTRIES = 100;

    // counterFlag is the kind of the "CRUN" counter.
    explicit TimeTable(uint8_t counterFlag = 0);
    ~TimeTable() override;

    void onThreadStart() override;
    void onThreadEnd() override;
    void sigHandler(SigBase* signal) override;
    void DefaultAbortHandler(AbortSignal* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;

    // The calling block's time table, or -1.
    static int32_t getPidOfBlock();

    const DiagCounter* getRunCounter() const { return runCounter.get(); }
    const StumblingSwitch& getSwitch() const { return *stumblingSwitch; }

private:
    using Chronologies = std::map<std::string, std::unique_ptr<ChronologicalOrder>>;

    void handleCommand(TotabSignal* command);
    void handleAtCommand(TotabSignal* command);
    void handleParserAnswer(ParserSignal* answer);
    void handleInsert(InsertPointInTimeSig* insert);
    void completeInsert(InsertPointInTimeSig* insert);
    void handleStored(StoreTTLineNVSignal* stored);
    void handleNewHome(InsertNewHomeValueSig* home);
    void handleBlock(StumblingBlockSig* block);
    void handleRunStart(RunTimerRunStartSignal* start);
    void handleRunStop(RunTimerRunStopSignal* stop);
    void handleList(ListSignal* list);
    void handleReloaded(InstructionSignal* answer);
    void handleSpread(SpreadParametersAroundSig* spread);
    void handleEnable(EnableChronologySig* enable);
    void handleSizeQuery(QueryChronologySizeSig* query);
    // A kept enable for the token is handled now that its HOME value is there.
    void takePendingEnable(int32_t token);
    // The parsed HOME entry of "~TT:ATBLD" becomes the template of the HOME entries.
    void keepTemplate(TotabSignal* built, const std::string& line);
    // The trace text of the HOME entry of the instruction: the template with the instruction in it.
    std::string homeEntryText(const TotabSignal& home);

    // The entry's time in hundredths of a second.
    static uint32_t entryTime(TotabSignal& entry);
    // The chronology of the mnemonic, made when missing; created tells whether it was.
    ChronologicalOrder& chronologyFor(const std::string& mnemonic, bool parameter, bool& created);
    ChronologicalOrder* findChronology(const std::string& mnemonic) const;
    int32_t deleteEntries(TotabSignal& command);
    int32_t queryEntry(TotabSignal& command);
    // The entry (not HOME) of the mnemonic at exactly time, or none.
    const TotabSignal* findEntry(const std::string& name, uint32_t time) const;
    int32_t killLine(const std::string& name, uint32_t time);
    void killAllFor(const std::string& name);
    void killKeepHome();
    void killWhole();
    void stopTable();
    void load();
    void armNext();
    void stumbledAt(uint32_t time);
    uint32_t firstTime() const;
    uint32_t nextTime(uint32_t time) const;
    // The number of entries, HOME entries included.
    uint32_t tableLength() const;
    void sendChronology(ChronologicalOrder& chronology);
    void reportChange(int32_t cuId) const;
    // One reloaded line is through; the last one lets the table act.
    void releasePendingLoad();
    // The entries but HOME by time (ties in mnemonic order), each as its dump line; added to list when
    // one is given. Mode 0 is mixed, 1 pure.
    void dumpTable(int32_t mode, ListSignal* list);

    std::vector<EnableChronologySig*> pendingEnables;
    uint32_t currentTime;
    Chronologies chronologies;
    std::unique_ptr<TTStorage> storage;
    // "AT 42949672.00" without an instruction: a HOME value put in as its instruction is its HOME entry.
    TotabSignal* atTemplate = nullptr;
    int32_t parserPid = -1;
    int32_t switchPid = -1;
    uint64_t runStartMs = 0;
    int32_t pendingLoads = 0;
    int32_t maxEntries = DEFAULT_MAX_ENTRIES;
    uint8_t counterFlag;
    std::unique_ptr<DiagCounter> runCounter;
    TimeTableCommands commands;
    std::unique_ptr<StumblingSwitch> stumblingSwitch;
};
