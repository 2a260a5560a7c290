// The error, permanent-error, leak, readiness, filter, reset and abort machines, their rules, the
// filters that refuse a start and the not-ready conditions.
#include "SystemStmTables.h"

#include "MoccaProcess.h"

namespace SystemStm
{
namespace
{
constexpr const char* RUN_TIMER = "RunTimer";
constexpr const char* HANDSHAKE = "MoccaMessageHandler";
constexpr const char* MOCCA = "MoccaProcess";
constexpr const char* MISC_MAIN = "DynamicMiscMain";
constexpr const char* LIST_UNIT = "ListCuProcess";
constexpr const char* REMOTE_LINE = "QTNProcess";
}  // namespace

// "ErrorStartUp" stands first, so an error that sets 3 during start-up is held back: only when 1
// is cleared does the machine reach "Error" and fire the abort trigger 7. The abort rule itself
// also excludes "ErrorStartUp".
const MachineDef errorMachine{"ErrorMachine",
                              {
                                  {.name = "ErrorStartUp", .oneTrue = {1}},
                                  {.name = "Error",
                                   .oneTrue = {3, 4},
                                   .value = 1,
                                   .stateEvent = 102,
                                   .entry = {trigger(7), internalEvent(LIST_UNIT, 50), hostEvent('V', 213)}},
                                  {.name = "NoError", .stateEvent = 107, .entry = {trigger(2)}},
                              }};

// Condition 3 is a latch. It stays set after the cause has gone, until trigger 91, 93 or 17 clears
// it.
const Rules errorRules{
    {.trigger = 1, .actions = {set(3)}},
};

// "CLER"
const TokenDef clearToken{.token = 10926, .trigger = 91};

// The clear command has no effect while a permanent error stands or during start-up.
const Rules clearRules{
    {.trigger = 91, .falseStates = {"PermanentError", "ErrorStartUp"}, .actions = {clear(3)}},
};

// The permanent filters add their conditions to "PermanentError".
const MachineDef permanentErrorMachine{"PermanentErrorMachine",
                                       {
                                           {.name = "PermanentError", .entry = {trigger(89)}},
                                           {.name = "NoPermanentError", .entry = {trigger(90)}},
                                       }};

// A permanent error sets 4 and the latch 3 together. When it ends, only 4 is cleared, so
// ErrorMachine remains in "Error" through 3 until the error is cleared separately; from then on
// trigger 91 is accepted.
const Rules permanentErrorRules{
    {.trigger = 89, .actions = {set(4), set(3)}},
    {.trigger = 90, .actions = {clear(4)}},
};

// "ACT:GLEAK?"
const QueryDef leakQuery{11407, {"LeakSTM"}};

// Sums eight conditions into one state. With 6 and 9 set, clearing 6 keeps the machine in "Leak",
// and trigger 156 fires only when the last of the eight is cleared.
const MachineDef leakMachine{"LeakSTM",
                             {
                                 {.name = "Leak",
                                  .oneTrue = {6, 7, 8, 9, 10, 11, 12, 13},
                                  .value = 1,
                                  .entry = {trigger(107)},
                                  .exit = {trigger(156)}},
                                 {.name = "NoLeak"},
                             }};

// Condition 5 is the summary that StatusRun, HostReadyMachine, RemShutdownMachine and the "Leak"
// filter read, so none of them needs to know the eight single conditions.
const Rules leakRules{
    {.trigger = 107, .actions = {set(5)}},
    {.trigger = 156, .actions = {clear(5)}},
    {.trigger = 78, .actions = {internalEvent(RUN_TIMER, 10)}},
};

// Other modules add their not-ready conditions to "HostNotReady".
const MachineDef hostReadyMachine{"HostReadyMachine",
                                  {
                                      {.name = "HostNotReady",
                                       .oneTrue = {1, 24, 5, 22, 2, 28, 27, 23, 268},
                                       .value = 1,
                                       .stateEvent = 108,
                                       .entry = {trigger(254), trigger(10)}},
                                      {.name = "HostReady", .stateEvent = 109, .entry = {trigger(255), trigger(11)}},
                                  }};

// The second value in each member row is a condition, and the nine of them are those of
// "HostNotReady" above. A condition added to that state needs a row here as well, or the state and
// the reported reasons drift apart.
const NotReadySetDef notReadySet{
    .name = "NrdyConds",
    .buffer = "NRDY",
    .bufferHeader = "%d, %d, %s, %u, %u, %u, %u, %u",
    .events = {10180, 10181, 10182, 10183},
    .members =
        {
            {0, 1, "startup", 0},
            {1, 24, "Reset", 1},
            {2, 5, "Leak", 2},
            {3, 22, "Shutdown", 3},
            {4, 2, "Cover Open", 4},
            {5, 28, "Wait Remote", 5},
            {6, 27, "Wait Controller", 6},
            {7, 23, "Abort", 7},
            {124, 268, "MethodInvalid", 124},
        },
};

// Follows the filters, not the host readiness: leaving "FilterIdle" fires 75, which sets 78, and
// entering it fires 74, which clears 78.
const MachineDef startReadyMachine{"StartReadyMachine",
                                   {
                                       {.name = "StartNotReadyState", .oneTrue = {78}, .stateEvent = 128},
                                       {.name = "StartReadyState", .stateEvent = 129},
                                   }};

const Rules readinessRules{
    {.trigger = 74, .actions = {clear(78)}}, {.trigger = 75, .actions = {set(78)}},
    {.trigger = 254, .actions = {set(80)}},  {.trigger = 255, .actions = {clear(80)}},
    {.trigger = 256, .actions = {set(28)}},  {.trigger = 257, .actions = {clear(28)}},
};

// The filters insert their states before "FilterIdle".
const MachineDef filterMachine{
    "Filter",
    {
        {.name = "FilterStartup", .allTrue = {1}},
        {.name = "FilterIdle", .allTrue = {88}, .entry = {trigger(74)}, .exit = {trigger(75)}},
    }};

// The second value of a row is the condition that brings the filter up, for example 5 for a leak.
// While a filter state holds, "FilterIdle" does not, so triggers 12, 13 and 14 start nothing, and
// a run request by trigger 29 turns into abort trigger 7 unless "FilterAnalysis" holds.
const std::vector<FilterDef> filters{
    {"Reset", 24, 711, 162, false},
    {"Leak", 5, 701, 152, true},
    {"Shutdown", 22, 702, 153, true},
    {"Abort", 23, 708, 156, false},
    {"Reserved2", 76, 708, 163, false},
    {"NoFan", 14, 709, 157, true},
    {"ArtificialPermanentError", 75, 710, 158, true},
    {"Reserved3", 77, 708, 163, false},
    {"MethodInvalid", 268, 11105, 11105, false},
};

// Condition 268 means invalid, so the validating trigger clears it. It is not among the initial
// conditions; the method therefore counts as valid until trigger 504 comes.
const Rules methodValidRules{
    {.trigger = 503, .actions = {clear(268)}},
    {.trigger = 504, .actions = {set(268)}},
};

// Two conditions hold the reset, and different triggers end them: 229 clears 25 and 38 clears 49.
// "NoReset" is reached only after both, in whichever order they come.
const MachineDef resetMachine{"Reset",
                              {
                                  {.name = "Reset", .oneTrue = {25, 49}, .entry = {internalEvent(MOCCA, 22)}},
                                  {.name = "NoReset", .entry = {trigger(95)}, .exit = {trigger(96)}},
                              }};

const Rules resetRules{
    {.trigger = 95, .actions = {clear(24)}},
    {.trigger = 96, .actions = {set(24)}},
};

// "PrivateResetAbort" needs 26 as well as 25 and must stand before "PrivateReset", which 25 alone
// satisfies. A reset thus aborts first: with 25 and 26 set it fires 7, the end of the abort fires
// 9, which clears 26, and the machine moves on to "PrivateReset" and trigger 94.
const MachineDef privateResetMachine{"PrivateReset",
                                     {
                                         {.name = "PrivateResetAbort", .allTrue = {26, 25}, .entry = {trigger(7)}},
                                         {.name = "PrivateReset", .allTrue = {25}, .entry = {trigger(94)}},
                                         {.name = "PrivateNoReset"},
                                     }};

// A second reset request is ignored while the first is in progress, because 49 and 25 keep the
// machine "Reset" out of "NoReset".
const Rules privateResetRules{
    {.trigger = 93, .trueStates = {"NoReset"}, .actions = {set(49), set(26), set(25), clear(3)}},
    {.trigger = 229, .actions = {clear(25)}},
    {.trigger = 38, .actions = {clear(49)}},
};

// The abort lasts until both 98 and 97 are gone; trigger 92 clears the one and trigger 23 the
// other. Only then does the exit fire trigger 9, which clears 23 and lets a waiting reset
// continue.
const MachineDef abortMachine{"Abort",
                              {
                                  {.name = "Abort",
                                   .oneTrue = {98, 97},
                                   .entry = {internalEvent(MISC_MAIN, 40), trigger(8)},
                                   .exit = {trigger(9)}},
                                  {.name = "NoAbort", .entry = {internalEvent(MISC_MAIN, 52)}},
                              }};

const Rules abortStateRules{
    {.trigger = 8, .actions = {set(23)}},
    {.trigger = 9, .actions = {clear(23)}},
};

// The states of "AbortMoccaMachine" share 47 and are worked off in list order, the one with 47
// alone coming last. With 45, 47 and 48 set, the machine enters "AbortMoccaParam"; trigger 26
// clears 45 and leads to "AbortMoccaTimer", trigger 24 clears 48 and leads to "AbortMocca", whose
// trigger 37 clears 47 and ends the sequence.
const Machines abortStepMachines{
    {"PrivateAbort",
     {
         {.name = "PrivateAbort",
          .oneTrue = {98, 47},
          .entry = {internalEvent(HANDSHAKE, 12)},
          .exit = {internalEvent(HANDSHAKE, 13)}},
         {.name = "NoPrivateAbort"},
     }},
    {"AbortMoccaMachine",
     {
         {.name = "AbortMoccaCosy", .allTrue = {47, 46}, .entry = {internalEvent(HANDSHAKE, 14)}},
         {.name = "AbortMoccaParam", .allTrue = {47, 45}, .entry = {internalEvent(HANDSHAKE, 15), trigger(20)}},
         {.name = "AbortMoccaTimer", .allTrue = {47, 48}, .entry = {internalEvent(HANDSHAKE, 16)}},
         {.name = "AbortMocca", .allTrue = {47}, .entry = {internalEvent(HANDSHAKE, 17), trigger(37)}},
         {.name = "AbortMoccaIdle"},
     }},
};

// The first rules of trigger 7 test the analysis states, so they stand before the rule that clears
// 29, 30 and 32. That rule excludes "Abort", so further triggers 7, such as the one from entering
// "Error", do not restart an abort in progress.
const Rules abortRules{
    {.trigger = 37, .actions = {clear(47)}},
    {.trigger = 7, .trueStates = {"AnalysisPending"}, .actions = {hostEvent('S', 110), hostEvent('V', 160)}},
    {.trigger = 7,
     .trueStates = {"Analysis"},
     .falseStates = {"RemoteAnalysis"},
     .actions = {internalEvent(REMOTE_LINE, 39)}},
    {.trigger = 7,
     .falseStates = {"Abort", "ErrorStartUp"},
     .actions = {set(98), set(97), set(47), set(48), clear(37), clear(38), clear(29), clear(30), clear(32),
                 call(&MoccaProcess::clearAnalysisStamp)}},
    {.trigger = 92, .actions = {clear(98)}},
    {.trigger = 9, .actions = {clear(26)}},
    {.trigger = 23, .actions = {clear(97)}},
};

// The rule of trigger 246 tests no state, so handshake event 7 is sent even if 27 was not set.
const Rules handshakeWaitRules{
    {.trigger = 247, .actions = {set(27)}},
    {.trigger = 246, .actions = {clear(27), internalEvent(HANDSHAKE, 7)}},
};

// The abort itself sets 48, whereas 45 and 46 follow their own triggers at any time. An abort
// therefore finds them as they stand and passes through only the steps that apply.
const Rules abortStepRules{
    {.trigger = 24, .actions = {clear(48)}}, {.trigger = 25, .actions = {set(45)}},
    {.trigger = 26, .actions = {clear(45)}}, {.trigger = 27, .actions = {set(46)}},
    {.trigger = 28, .actions = {clear(46)}},
};

// Condition 75 brings up the filter "ArtificialPermanentError".
const Rules artificialErrorRules{
    {.trigger = 87, .actions = {hostEvent('E', 96), set(75)}},
    {.trigger = 88, .actions = {clear(75)}},
};

// During a private abort trigger 36 sends nothing, because leaving "PrivateAbort" sends handshake
// event 13 itself; without the test the handshake could get it twice.
const Rules errorReportRules{
    {.trigger = 36, .trueStates = {"NoPrivateAbort"}, .actions = {internalEvent(HANDSHAKE, 13)}},
    {.trigger = 35, .actions = {hostEvent('E', 71), trigger(1)}},
};
}  // namespace SystemStm
