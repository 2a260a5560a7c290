#pragma once

#include <cstdint>
#include <string>

class AppProcess;
class CosyEndSignal;
class SigBase;

// The operations with which the modules of a block work with the block's sequencer. They run in the
// caller's process and reach the block's sequencer manager by signals.
namespace Cosy
{
// Asks the manager to start the list that selector names, with the end sync and analysis stamp; the
// manager returns finishSignal (taken over; may be null) with the list's result when the list ends or
// cannot start.
void startList(const std::string& selector, int32_t endSync, CosyEndSignal* finishSignal, int32_t analysisStamp = 0);
// Asks the manager to stop the list that selector names.
void stopList(const std::string& selector);
// The list the selector names (the selector itself when it names none). Waits for the manager; the
// signals that arrive meanwhile are handled by process when one is given. In a block without a manager
// the answer is "MORVANE" at once.
std::string getListSelector(const std::string& selector, AppProcess* process = nullptr);
// Points the selector at the list.
void setListSelector(const std::string& selector, const std::string& listName);
// The same, for callers that hold the selector and the list as texts (a program number's decimal text).
void setListSelectorText(const std::string& selector, const std::string& listText);
// Sends the sync with the analysis stamp to the block's sync manager.
void sendSync(int32_t sync, int32_t analysisStamp);
// Has the block's sync manager raise to whenever from is raised; both must lie below 70000 or from
// 80000 to 89998, otherwise nothing is sent and the answer is false.
bool mapSync(int32_t from, int32_t to);
// Removes the mapping of sync at the block's sync manager.
void unmapSync(int32_t sync);
// Erases the sync from the block's sync manager's history; sync 0 clears nothing.
void clearSync(int32_t sync);
// The calling block's current analysis stamp and analysis-masters value (0 without a run coordination).
int32_t currentAnalysisStamp();
int32_t analysisMasters();
// The calling block's run list: set once at start-up, "-4" while the block has none, cleared by the
// manager at its end.
void setRunList(const std::string& name);
std::string getRunList();
void clearRunList();
// Abort and reset of the block's sequencer: each sends the signal (taken over; may be null) to the
// manager in a ResetCosySignal, on which the manager does not act.
void abort(SigBase* signal);
void reset(SigBase* signal);
// The calling block's sequencer manager; 0 when the block has none.
int32_t getManagerPid();
}  // namespace Cosy
