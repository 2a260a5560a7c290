#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"

class CheckExistAndStoppedSig;
class CosyFactory;
class CosyInstruction;
class DeInitSignal;
class DiagBuffer;
class CosyList;
class CosyListSignal;
class DeleteSignal;
class ListSignal;
class RunChildSignal;
class StartInternalSignal;
class StartSignal;
class StopInternalSignal;
class StopSignal;
class TotabSignal;
class WaitFProcess;

// The sequencer manager of a block, the process "Cosy": the owner of the block's sequencer lists and
// of the selectors that name a list by a role. It takes the sequencer's commands, creates, replaces and
// deletes lists, feeds them their element lines, starts and stops them for controllers and modules,
// resets the sequencer and stops the analysis lists at the end of an abort. Commands whose work a list
// carries out are answered when the list reports back. It makes and removes the block's change agent.
//
// The manager enters itself for its block at construction; its handlers run on its own thread.
class CosyManager : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 19;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr size_t MAX_LISTS = 64;
    static constexpr size_t SLOT_COUNT = 100;
    // Reply codes.
    static constexpr int32_t REPLY_LIST_UNKNOWN = 901;
    static constexpr int32_t REPLY_NOT_RUNNING = 902;
    static constexpr int32_t REPLY_NOT_CREATED = 903;
    static constexpr int32_t REPLY_RUNNING = 904;
    static constexpr int32_t REPLY_BUILT_IN = 907;
    static constexpr int32_t REPLY_NO_ELEMENT = 909;
    static constexpr int32_t REPLY_NOT_CHANGEABLE = 910;
    static constexpr int32_t REPLY_ABORTING = 919;
    // Error events of refused module starts.
    static constexpr int32_t ERROR_LIST_UNKNOWN = 301;
    static constexpr int32_t ERROR_LIST_RUNNING = 302;
    // The event of a ~COSY:STARTLIST's end: type 'F', number 300, the result as parameter.
    static constexpr int32_t EVENT_TEST_END = 300;

    CosyManager();
    // Destroys the lists still registered; leaves the block's entry.
    ~CosyManager() override;

    void sigHandler(SigBase* signal) override;
    // INIT phase 2 registers the command language and makes the block's change agent.
    void DefaultInitHandler(InitSignal* signal) override;
    // DEINIT phase 5 removes the instruction-error buffer.
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    void DefaultAbortHandler(AbortSignal* signal) override;
    // Removes the agent it made.
    void onThreadEnd() override;

    // The helper processes that receive the clears (set by the holder once they exist).
    void setHelpers(int32_t syncManager, int32_t counterManager, int32_t clockManager);

    // The manager of the calling block; 0 when it has none.
    static int32_t managerPidOfBlock();

private:
    void onCommand(TotabSignal* command);
    // A command answered at once is returned here; false when the command stays pending.
    bool handleCommand(TotabSignal& command);
    int32_t createList(TotabSignal& command, const std::string& name);
    CosyList* addList(const std::string& name, const std::string& description);
    void deleteOne(TotabSignal& command, const std::string& name);
    void deleteAll(TotabSignal& command);
    bool startForController(TotabSignal& command);
    bool stopForController(TotabSignal& command);
    bool reset(TotabSignal& command);
    void addElementLine(TotabSignal& command);
    void forceReply(TotabSignal& command);
    void listing(ListSignal* list);

    void onStartInternal(StartInternalSignal* signal);
    void onRunChild(RunChildSignal* signal);
    void onCheckExistAndStopped(CheckExistAndStoppedSig* signal);
    void onStopInternal(StopInternalSignal* signal);
    void onListStarted(StartSignal* signal);
    void onListStopped(StopSignal* signal);
    void onListDeleted(DeleteSignal* signal);

    CosyList* findList(const std::string& name) const;
    std::string getListSelector(const std::string& selector) const;
    void setListSelector(const std::string& selector, const std::string& name);
    // 919 while an abort runs, 901 without a list, 904 for a started list, else 0.
    int32_t checkExistAndStopped(const CosyList* list) const;
    // Raises the error event of a refused start: 301 with the list number for 901, 302 for 904.
    static int32_t reportStartError(int32_t code, int32_t number);
    int32_t stopAllLists(SigBase* initiator, bool isAbort);
    void removeList(int32_t slot, const std::string& name);
    void destroyList(CosyList* list);
    int32_t elementCount() const;
    int32_t runningCount() const;
    void reportChange(int32_t cuId) const;
    // Ends a record whose last party has finished: the initiator is answered.
    static void releaseInstruction(CosyInstruction* instruction);

    // The block the manager is entered for.
    const int32_t block;
    bool agentMade = false;
    std::map<std::string, CosyList*> lists;
    std::map<std::string, std::string> selectors;
    // Every list object, including those removed whose deletion has not come back yet.
    std::vector<std::unique_ptr<CosyList>> owned;
    std::array<char, SLOT_COUNT> slotTable;
    std::unique_ptr<CosyFactory> factory;
    std::unique_ptr<DiagBuffer> instructionErrorDiag;
    std::unique_ptr<DiagBuffer> sequenceDiag;
    // Holds the completion syncs of delayed test answers; made on the first.
    std::unique_ptr<WaitFProcess> delayWait;
    std::atomic<int32_t> syncManagerPid{0};
    std::atomic<int32_t> counterManagerPid{0};
    std::atomic<int32_t> clockManagerPid{0};
};
