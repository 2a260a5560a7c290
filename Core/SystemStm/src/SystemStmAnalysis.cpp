// The run status and analysis machines, their command tokens and rules.
#include "MoccaProcess.h"
#include "SystemStmTables.h"

namespace SystemStm
{
namespace
{
// Recipients of the internal events below, addressed by text. The unnamed namespace keeps these
// names local, and the error and remote tables define their own copies of some of them, so a
// renamed process has to be changed in each of those files.
constexpr const char* RUN_TIMER = "RunTimer";
constexpr const char* HANDSHAKE = "MoccaMessageHandler";
constexpr const char* MOCCA = "MoccaProcess";
constexpr const char* MISC_MAIN = "DynamicMiscMain";
constexpr const char* PARSER = "Parser";
constexpr const char* LIST_UNIT = "ListCuProcess";
constexpr const char* REMOTE_LINE = "QTNProcess";

// The replies of a start while an analysis is pending or running.
constexpr int32_t REPLY_ANALYSIS_BUSY = 704;

// These two must stay above the tables: objects of one source file are initialized in the order of
// their definitions, and the tables read them while they are being built.
const Action clearStamp = call(&MoccaProcess::clearAnalysisStamp);
const Action activateStamp = call(&MoccaProcess::activatePendingAnalysisStamp);
}  // namespace

// Token 10927 appears twice and is told apart by its argument: "BAT 1" fires 97, which sets
// condition 74, and "BAT 0" fires 98, which clears it. "ABRT" and "STOP" share trigger 7 and so
// act alike. The completion states are plain text and must match state names of the machines
// below, such as "NoAnalysis" of AnalysisMachine.
const Tokens startTokens{
    {.token = 10904, .trigger = 12, .completionState = "NoAnalysis"},           // "STRT"
    {.token = 10959, .trigger = 13, .completionState = "NoAnalysis"},           // "STRS"
    {.token = 10916, .trigger = 29, .completionState = "StatPrerun"},           // "RUN"
    {.token = 10917, .trigger = 31, .completionState = "StatPostrunInactive"},  // "RPST"
    {.token = 10929, .trigger = 93},                                            // "RSET"
    {.token = 10927, .trigger = 98, .filtered = true, .argument = 0},           // "BAT 0"
    {.token = 10927, .trigger = 97, .filtered = true, .argument = 1},           // "BAT 1"
    {.token = 10920, .trigger = 7},                                             // "ABRT"
    {.token = 10921, .trigger = 7},                                             // "STOP"
};

// "ACT:STAT?"
const QueryDef statusQuery{11624, {"StatusRun", "AnalysisMachine", "ErrorMachine", "HostReadyMachine", "TestMachine"}};

// The states of "StatusRun" overlap, so their order is their priority: with 5 and 37 both true,
// "StatLeak" and "StatRun" both fit and "StatLeak" stands first. "StatPrerun" has no conditions
// and takes whatever is left. Entering the leak or the shutdown state fires trigger 1, which
// latches error condition 3. "StatusForActivePostRun" looks at 38 alone, so the completion of
// "RPST" does not depend on a leak or a shutdown hiding "StatPostrun".
const Machines runStatusMachines{
    {"StatusRun",
     {
         {.name = "StatLeak", .allTrue = {5}, .value = 4, .stateEvent = 100, .entry = {hostEvent('E', 64), trigger(1)}},
         {.name = "StatShutdown",
          .allTrue = {22},
          .value = 3,
          .stateEvent = 101,
          .entry = {trigger(1), hostEvent('E', 63)}},
         {.name = "StatPostrun", .allTrue = {38}, .value = 2, .stateEvent = 105},
         {.name = "StatRun", .oneTrue = {37}, .value = 1, .stateEvent = 104},
         {.name = "StatPrerun", .stateEvent = 103},
     }},
    {"StatusForActivePostRun",
     {
         {.name = "StatPostrunActive", .allTrue = {38}},
         {.name = "StatPostrunInactive"},
     }},
    {"StartUp",
     {
         {.name = "StartUp", .allTrue = {1}},
         {.name = "StartUpDone", .allFalse = {1}, .entry = {hostEvent('C', 10), internalEvent(RUN_TIMER, 43)}},
     }},
};

// Clearing 1 releases the start-up states of all machines together, among them those of the
// analysis, error, filter and remote machines. No rule in these tables sets 1 again, so start-up
// is passed through once.
const Rules startUpRules{
    {.trigger = 4, .actions = {clear(1)}},
};

// A local start runs through conditions 29 and 30: trigger 12 sets 29 for "AnalysisPending",
// trigger 18 swaps it for 30 for "Analysis", and trigger 22 clears 29, 30 and 32 for "NoAnalysis".
// A run that begins without a pending analysis, by trigger 29, sets 32 and 37 and goes to
// "Analysis" directly. Such a start activates the pending stamp in its rule, on leaving
// "NoAnalysis" and on leaving "RunIdle", so activatePendingAnalysisStamp has to bear repeated
// calls for one start.
const Machines analysisMachines{
    {"AnalysisMachine",
     {
         {.name = "AnalysisStartup", .allTrue = {1}, .value = 3, .entry = {clearStamp}},
         {.name = "AnalysisPending", .allTrue = {29}, .value = 2, .stateEvent = 114, .entry = {trigger(44)}},
         {.name = "Analysis", .oneTrue = {30, 32}, .value = 1, .stateEvent = 110, .entry = {trigger(45)}},
         {.name = "NoAnalysis",
          .stateEvent = 111,
          .entry = {clearStamp, trigger(46), internalEvent(MISC_MAIN, 2), internalEvent(PARSER, 2)},
          .exit = {internalEvent(PARSER, 1), activateStamp}},
     }},
    {"RemoteAnalysisMachine",
     {
         {.name = "RemoteAnalysis", .allTrue = {32}},
         {.name = "NoRemoteAnalysis"},
     }},
    {"RunMachine",
     {
         {.name = "Run", .allTrue = {37}, .entry = {trigger(41)}, .exit = {trigger(42)}},
         {.name = "PostRun", .allTrue = {38}, .exit = {trigger(43)}},
         {.name = "PreRun"},
     }},
    {"RunPending",
     {
         {.name = "RunActive", .allTrue = {37}},
         {.name = "RunIdle", .entry = {trigger(40)}, .exit = {activateStamp}},
     }},
};

// "FilterAnalysis" joins pending (29) and running (30, 32) into one state that the start rules can
// test. Accepting trigger 12 sets 29 and thereby leads into this state, so if the acceptance stood
// before the refusal, a start could be refused because of itself.
const MachineDef anaFilterMachine{"AnaFilter",
                                  {
                                      {.name = "FilterAnalysis", .oneTrue = {29, 30, 32}},
                                      {.name = "AnaFilterIdle", .exit = {internalEvent(MISC_MAIN, 23)}},
                                  }};

// From the analysis's begin to the starts: the refusals while an analysis is pending or running come
// before the acceptances.
const Rules analysisStartRules{
    {.trigger = 45, .actions = {internalEvent(MOCCA, 18), internalEvent(HANDSHAKE, 1)}},
    {.trigger = 46, .trueStates = {"NoReset"}, .actions = {internalEvent(MOCCA, 19)}},
    {.trigger = 39, .actions = {trigger(12)}},
    {.trigger = 12,
     .trueStates = {"FilterAnalysis"},
     .actions = {hostEvent('V', 154)},
     .ack = 1,
     .replyCode = REPLY_ANALYSIS_BUSY},
    {.trigger = 13,
     .trueStates = {"FilterAnalysis"},
     .actions = {hostEvent('V', 154)},
     .ack = 1,
     .replyCode = REPLY_ANALYSIS_BUSY},
    {.trigger = 12,
     .trueStates = {"FilterIdle", "AnaFilterIdle"},
     .falseStates = {"StrqPulse"},
     .actions = {set(29), internalEvent(HANDSHAKE, 3)}},
    {.trigger = 13, .trueStates = {"FilterIdle", "AnaFilterIdle"}, .actions = {set(29), internalEvent(HANDSHAKE, 4)}},
    {.trigger = 14, .trueStates = {"FilterIdle"}, .actions = {set(29), internalEvent(HANDSHAKE, 5)}},
    {.trigger = 14,
     .falseStates = {"FilterIdle", "AnalysisPending"},
     .actions = {internalEvent(HANDSHAKE, 12), internalEvent(HANDSHAKE, 13)}},
    // A single start request of another core is joined as the other starts are, but never while this
    // core's start-up is not done: its analysis could never begin, and the handshake of every core would
    // wait for it. It is refused as trigger 14 refuses, by an abort.
    {.trigger = 15, .falseStates = {"AnalysisStartup"}, .actions = {set(29), internalEvent(HANDSHAKE, 5)}},
    {.trigger = 15,
     .trueStates = {"AnalysisStartup"},
     .actions = {internalEvent(HANDSHAKE, 12), internalEvent(HANDSHAKE, 13)}},
    {.trigger = 16, .actions = {internalEvent(MISC_MAIN, 6)}},
};

// Both rules act only while an analysis is pending. An abort clears 29, so a trigger 18 that
// arrives after it cannot set 30 and begin an analysis that was given up. Trigger 17 drops error
// condition 3 but not 4, so a permanent error keeps ErrorMachine in "Error".
const Rules handshakeRules{
    {.trigger = 17, .trueStates = {"AnalysisPending"}, .actions = {clear(3)}},
    {.trigger = 18, .trueStates = {"AnalysisPending"}, .actions = {clear(29), set(30)}},
};

// Turns condition 44 into messages to the handshake: event 8 when it becomes true, event 9 when it
// becomes false. Trigger 19 sets it and trigger 21 clears it. Trigger 20, fired on entering
// "AbortMoccaParam", sets it only from the idle state, so an abort does not start a second
// distribution while one is under way.
const MachineDef paramDistributeMachine{
    "AnaParamDistributeMachine",
    {
        {.name = "AnalParamDistributeWait", .allTrue = {44}, .entry = {internalEvent(HANDSHAKE, 8)}},
        {.name = "AnalParamDistributeIdle", .entry = {internalEvent(HANDSHAKE, 9)}},
    }};

// Parameter distribution, analysis end, post-run, run end and run start.
const Rules runRules{
    {.trigger = 21, .actions = {clear(44)}},
    {.trigger = 19, .actions = {set(44)}},
    {.trigger = 20, .trueStates = {"AnalParamDistributeIdle", "AbortMoccaParam"}, .actions = {set(44)}},
    {.trigger = 22, .actions = {clear(30), clear(29), clear(32)}},
    {.trigger = 31, .falseStates = {"Abort"}, .actions = {set(38)}},
    {.trigger = 32, .actions = {clear(38)}},
    {.trigger = 32,
     .trueStates = {"RemoteAnalysis"},
     .falseStates = {"StatRun"},
     .actions = {internalEvent(HANDSHAKE, 9)}},
    {.trigger = 30,
     .trueStates = {"RemoteAnalysis", "StatRun", "StopPulse"},
     .actions = {internalEvent(REMOTE_LINE, 39)}},
    {.trigger = 30,
     .trueStates = {"RemoteAnalysis", "StatRun", "StartCosy"},
     .actions = {internalEvent(REMOTE_LINE, 39)}},
    {.trigger = 30,
     .trueStates = {"RemoteAnalysis", "StatRun", "ContrEvent"},
     .actions = {internalEvent(REMOTE_LINE, 39)}},
    {.trigger = 30, .trueStates = {"RemoteAnalysis"}, .actions = {internalEvent(RUN_TIMER, 11), set(38)}},
    {.trigger = 30, .actions = {clear(37)}},
    {.trigger = 29,
     .trueStates = {"FilterIdle", "NoError"},
     .falseStates = {"FilterAnalysis"},
     .actions = {set(37), clear(38), set(32), activateStamp}},
    {.trigger = 29, .trueStates = {"FilterAnalysis"}, .actions = {set(37), clear(38)}},
    {.trigger = 29, .falseStates = {"FilterIdle", "FilterAnalysis"}, .actions = {trigger(7)}},
    {.trigger = 29, .trueStates = {"Error"}, .actions = {trigger(7)}},
};

// The report stands before the abort because trigger 7 clears 30 and 32, after which "Analysis" no
// longer holds and the event would be lost. During an abort the second rule is skipped, while the
// first still depends on "Analysis" alone.
const Rules abortReportRules{
    {.trigger = 34, .trueStates = {"Analysis"}, .actions = {hostEvent('V', 150)}},
    {.trigger = 34, .falseStates = {"Abort"}, .actions = {trigger(7)}},
};

// All three states must hold together. "StatPrerun" also rules out a leak, a shutdown, a run and a
// post-run, and "NoError" rules out start-up, since ErrorMachine is then in "ErrorStartUp". In
// other situations trigger 276 has no effect through this table.
const Rules listRules{
    {.trigger = 276,
     .trueStates = {"NoAnalysis", "StatPrerun", "NoError"},
     .actions = {internalEvent(LIST_UNIT, 51), hostEvent('V', 212)}},
};
}  // namespace SystemStm
