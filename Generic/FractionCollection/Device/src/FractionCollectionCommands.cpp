/*
 * Receives the fraction collection's instructions and turns each token into a call on the device.
 * Registration first hands the tables of FractionCollectionCommandTable to the parameter handler
 * and the parser. After that, direct instructions enter through handleTotab, time-table changes
 * through handleTTSig and checks of values through handleVerify. A direct instruction passes the
 * dispatchers for settings, external sources, rinse and queries in turn until one of them handles
 * it. Each way ends in answer(), which writes the reply code and the acknowledgement into the
 * signal, and queries also write their results into the arguments of the instruction they answer.
 */
#include "FractionCollectionCommands.h"

#include "DeviceFractionCollection.h"
#include "ExternalTriggerSources.h"
#include "FixedPoint.h"
#include "FractionCollectionCommandTable.h"
#include "ParameterHandler.h"
#include "PeakDetectorParamsComplete.h"
#include "ParameterRegistrationSignals.h"
#include "Parser.h"
#include "TimePatternSig.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <set>

namespace
{
TraceScope totabScope("FCCommandsTotab");
TraceScope patternScope("FCCommandsTimePattern");
TraceScope verifyScope("FCCommandsVerify");

// The values must equal the tokens in the command table; no compile-time check ties the two
// together. The type is unscoped with a fixed base so that its names compare directly with the
// int32_t tokens of the signals. Parameters that come in fours are not listed here but in the
// arrays further down.
enum Token : int32_t
{
    ENABLE_METHOD = 18600,
    TRIGGER_MODE = 18602,
    ACT_TRIGGER_MODE = 18604,
    FLOW = 18700,
    ACT_FLOW = 18702,
    COLLECTION_MODE = 18703,
    NEEDLE_POSITION = 18705,
    MAX_FILL = 18707,
    ACT_MAX_FILL = 18709,
    VOLUME_AUTORESET = 18710,
    MAX_FILL_MODE = 18712,
    NEEDLE_OFFSET_TOP = 18714,
    NEEDLE_OFFSET_SURFACE = 18716,
    VOLUME_SET = 18718,
    VOLUME_ZERO = 18719,
    VOLUME_QUERY = 18720,
    RECOVERY = 18800,
    RECOVERY_MODE_QUERY = 18802,
    RECOVERY_MODE = 18803,
    RECOVERY_POSITION = 18804,
    RECOVERY_POSITION_QUERY = 18805,
    RECOVERY_OVERFILL = 18806,
    RECOVERY_OUT_OF_POSITIONS = 18808,
    RINSE_PROGRAM = 18900,
    ADDITIONAL_DELAY = 19087,
    MSD_INSTALLED = 19089,
    CLUSTER_TOPOLOGY = 19200,
    ACT_CLUSTER_ACTIVE = 19202,
    CLUSTER_ACTIVE = 19203,
    SCHEME = 19303,
    PREPARE_FIRST_POSITION = 19302,
    FORBIDDEN_CLEARALL = 19305,
    FORBIDDEN_ON = 19306,
    FORBIDDEN_ADD = 19308,
    FORBIDDEN_CLEAR = 19309,
    RESERVED_ADD = 19310,
    RESERVED_CLEAR = 19311,
    RESERVED_CLEARALL = 19312,
    RESERVED_ON = 19313,
    END_RUN_DONE = 19315,
    LOCK_TRAY = 19316,
    ANALYSIS_END_OK = 19317,
    ACT_POSITION = 19318,
    FIRST_POSITION_LAST_ANALYSIS = 19319,
    LAST_POSITION_LAST_ANALYSIS = 19320,
    FIRST_POSITION_MODE = 19321,
    FIRST_POSITION_MODE_QUERY = 19322,
    FIRST_POSITION = 19323,
    FIRST_POSITION_QUERY = 19324,
    OVERFILL = 19325,
    OUT_OF_POSITIONS_PREPARE = 19327,
    OUT_OF_POSITIONS = 19329,
    INTERNAL_DEAD_VOLUMES = 19066,
    INTERNAL_DEAD_VOLUMES_QUERY = 19067,
    QTN_PEAK_TRIGGER = 19068,
    DEAD_VOLUME_ADD = 19085,
    DEAD_VOLUME_DEL = 19086,
    INTERNAL_DEAD_VOLUMES_2_QUERY = 19099,
    PEAK_INFO = 19025,
    RINSE = 18902,
    RINSE_SWITCH_VALVE = 18903,
    RINSE_INC_LOOP_COUNTER = 18904,
    RINSE_WAIT = 18905,
    RINSE_END = 18906,
    RINSE_BEGIN = 18907,
    ACT_RINSE = 18908,
    RINSE_ABORT = 18909,
    TRIGGER = 18606,
};

// The rinse program's steps, which only the instrument's own lists send.
const std::set<int32_t> RINSE_STEPS = {RINSE_SWITCH_VALVE, RINSE_INC_LOOP_COUNTER, RINSE_WAIT, RINSE_END, RINSE_BEGIN};
// Reply to a rinse step that comes from the command unit.
constexpr int32_t REPLY_BUSY = 101;
constexpr int32_t RINSE_ABORT_COMMAND = 10;

// The two kinds tell the device which family a number from 1 to 4 belongs to, since peak detectors
// and remote lines are both numbered that way.
constexpr int32_t KIND_PEAK_DETECTOR = 1;
constexpr int32_t KIND_GPIO = 3;

// The system variables that an analysis keeps as they are.
const std::set<int32_t> NOT_DURING_ANALYSIS = {COLLECTION_MODE,   NEEDLE_POSITION,   VOLUME_AUTORESET,
                                               NEEDLE_OFFSET_TOP, NEEDLE_OFFSET_SURFACE, RECOVERY,
                                               RECOVERY_OVERFILL, RECOVERY_OUT_OF_POSITIONS, RINSE_PROGRAM,
                                               MSD_INSTALLED,     CLUSTER_TOPOLOGY,  SCHEME,
                                               RESERVED_ON};

// The peak-detection parameter sets by their set tokens and by their actual-value queries; the ON
// parameters of the external sources.
constexpr int32_t PEAK_PARAMETER_TOKENS[] = {19007, 19011, 19015, 19019};
// Three above the set tokens (19007 and 19010), while the actual-value queries of the ON
// parameters lie two above theirs (19026 and 19028).
constexpr int32_t ACT_PEAK_PARAMETER_TOKENS[] = {19010, 19014, 19018, 19022};
// The peak-detector sets' and the remote lines' families of four, by their tokens.
constexpr int32_t PEAK_DETECTOR_TOKENS[] = {19058, 19060, 19062, 19064};
// The position in each array is the number of the member minus one, so the order counts. This
// family and the delay modes are unevenly spaced, which is why the tokens are listed and not
// calculated.
constexpr int32_t PEAK_DELAY_TOKENS[] = {19023, 19101, 19103, 19105};
constexpr int32_t PEAK_DEAD_VOLUME_TOKENS[] = {19091, 19093, 19095, 19097};
constexpr int32_t PEAK_DELAY_MODE_TOKENS[] = {19107, 19000, 19002, 19004};
constexpr int32_t GPIO_DELAY_TOKENS[] = {19069, 19073, 19077, 19081};
constexpr int32_t GPIO_DELAY_MODE_TOKENS[] = {19071, 19075, 19079, 19083};
// Steps of four, matching fours(19026) and fours(19042) in the command table.
constexpr int32_t PEAK_ON_TOKENS[] = {19026, 19030, 19034, 19038};
constexpr int32_t GPIO_ON_TOKENS[] = {19042, 19046, 19050, 19054};
constexpr int32_t ACT_PEAK_ON_TOKENS[] = {19028, 19032, 19036, 19040};
constexpr int32_t ACT_GPIO_ON_TOKENS[] = {19044, 19048, 19052, 19056};

// Whether the token sets one of the collection's parameters (the set row of its description).
bool isParameterSetting(int32_t token)
{
    // Goes through all descriptions and looks at set rows only. For FRACCOL:FLOW, 18700 gives
    // true, but its query 18701 and its actual-value query 18702 give false. Control instructions
    // such as 18803 are in the syntax lists and not among the parameters, so they give false as
    // well.
    for (const ParameterDescription& description : FractionCollectionCommandTable::parameters())
        for (uint32_t row = 0; row < description.rowCount; ++row)
            if (description.rows[row].role == ParameterDescription::ROLE_SET && description.rows[row].token == token)
                return true;
    return false;
}

// The set number 1 to 4 of the token in tokens, 0 for none.
int32_t peakParameterSet(int32_t token, const int32_t (&tokens)[4] = PEAK_PARAMETER_TOKENS)
{
    // With the default array, token 19015 is found at n = 2 and gives set 3. The array is taken by
    // reference with its size, so a list that does not have four tokens will not compile.
    for (int32_t n = 0; n < 4; ++n)
        if (tokens[n] == token)
            return n + 1;
    // Cannot be mistaken for a member, because the numbers start at 1.
    return 0;
}

// Covers the set tokens of both kinds, not their actual-value queries.
bool isOnParameter(int32_t token)
{
    return peakParameterSet(token, PEAK_ON_TOKENS) != 0 || peakParameterSet(token, GPIO_ON_TOKENS) != 0;
}

// The thousandths of a fixed-point argument.
int64_t thousandths(TotabSignal& command, uint32_t index)
{
    // Scaled to three decimals, so 1.5 arrives as 1500 and the device gets whole numbers.
    return command.getFixedPoint(index, 0).getRaw64At(3);
}

// Only REPLY_DONE acknowledges. Every other code, including "not handled", "busy" and "in
// analysis", sets the acknowledgement to 0.
void answer(TotabSignal& command, int32_t reply)
{
    command.setReplyCode(reply);
    command.setAck(reply == FractionCollectionCommands::REPLY_DONE ? 1 : 0);
}

// The present leading integer arguments, at most count of them.
int32_t integerArguments(TotabSignal& command, int32_t* values, int32_t count)
{
    // Stops at the first missing argument and leaves the rest of values untouched, so the caller
    // has to initialise the array. With three of five numbers present it returns 3, and values[3]
    // and values[4] keep what they held.
    int32_t present = 0;
    while (present < count && command.hasArg(static_cast<uint32_t>(present)))
    {
        values[present] = command.getInt(static_cast<uint32_t>(present), 0);
        ++present;
    }
    return present;
}
}  // namespace

FractionCollectionCommands::FractionCollectionCommands(DeviceFractionCollection& device) : device(device) {}

void FractionCollectionCommands::registerParameters(const char* ownerName)
{
    // Bound by reference, since the handler is given the addresses of the table's own elements;
    // those of a local copy would end with this method.
    const auto& parameters = FractionCollectionCommandTable::parameters();
    // The index decides whether a parameter is registered for the time table, so this relies on
    // the table listing those parameters first. TIME_TABLE_PARAMETERS counts descriptions, in
    // which a family takes four places, and not rows.
    for (size_t i = 0; i < parameters.size(); ++i)
        ParameterHandler::registerParameter(&parameters[i], ownerName, ownerName,
                                            i < FractionCollectionCommandTable::TIME_TABLE_PARAMETERS, -1);
}

void FractionCollectionCommands::registerSyntax()
{
    // The parser gets a pointer to the entries and their number, list by list.
    for (const auto& list : FractionCollectionCommandTable::syntaxLists())
        Parser::registerSyntaxList(static_cast<uint32_t>(list.size()), list.data());
}

void FractionCollectionCommands::handleTotab(TotabSignal* command)
{
    TRACE_STREAM(totabScope, 1,
                 "FractionCollectionCommands::handleTotab( runTime " << device.getDeviceRunTime()
                                                                      << " ): " << command->getInstruction());
    // The reply goes back in the same signal, after any query results have been written into its
    // arguments.
    answer(*command, dispatchTotab(*command));
}

std::string FractionCollectionCommands::entriesText(const TimePatternSig& pattern)
{
    // A pattern without entries has no instructions to print, so the accessors below are not
    // touched. A pattern with entries must supply an instruction for each of the four that are
    // read.
    if (pattern.size() == 0)
        return "";
    return std::string("\n    prev     ") + pattern.first().instruction->getInstruction() + "\n    next     " +
           pattern.second().instruction->getInstruction() + "\n    nextnext " +
           pattern.third().instruction->getInstruction() + "\n    Home     " +
           pattern.last().instruction->getInstruction();
}

// Applies the time-table parameters: trigger mode, peak parameter sets and the ON switches of both
// kinds of source. The device gets the whole pattern, not a single value, so it can look at the
// coming entries as well as the current one.
void FractionCollectionCommands::handleTTSig(TimePatternSig* pattern)
{
    TRACE_STREAM(patternScope, 1, "FractionCollectionCommands::handleTTSig( runTime " << device.getDeviceRunTime()
                                                                                      << " ): " << entriesText(*pattern));
    const int32_t token = pattern->getToken();
    // Stays in place for any token not tested below, which is then answered without
    // acknowledgement.
    int32_t reply = REPLY_NOT_HANDLED;
    // The token lists do not overlap, so the order of the tests has no effect on the result. The
    // names set, peak and line differ because a variable declared in an if condition remains
    // visible in the else branches after it.
    if (token == TRIGGER_MODE)
        reply = device.setFractionCollectionTRIGGER_MODE(*pattern);
    else if (const int32_t set = peakParameterSet(token); set != 0)
        reply = device.setFractionCollectionPDMP(set, *pattern);
    else if (const int32_t peak = peakParameterSet(token, PEAK_ON_TOKENS); peak != 0)
        reply = device.setFractionCollectionExternalSourceOnOff(KIND_PEAK_DETECTOR, peak, *pattern);
    else if (const int32_t line = peakParameterSet(token, GPIO_ON_TOKENS); line != 0)
        reply = device.setFractionCollectionExternalSourceOnOff(KIND_GPIO, line, *pattern);
    answer(*pattern, reply);
}

// Checks a value that is meant for the home values or the time table and does not pass through the
// dispatchers that apply settings. The reply is written into the examined instruction, not into
// the verification signal around it.
void FractionCollectionCommands::handleVerify(VerifySig* verification)
{
    TotabSignal& examined = *verification->getExamined();
    // True for a time-table entry, false for a home value. Apart from the trace, only the check of
    // the trigger mode makes use of it.
    const bool timeTableEntry = verification->getFlag();
    TRACE_STREAM(verifyScope, 1,
                 "FractionCollectionCommands::handleVerify( " << (timeTableEntry ? "TTEntry" : "HOME val")
                                                              << " ): " << examined.getInstruction());
    int32_t reply = REPLY_NOT_HANDLED;
    // The peak parameter sets are checked by a static function without the device. The ON
    // parameters are accepted as they come, their one argument being declared as Int_0_1. Other
    // tokens keep "not handled".
    if (examined.getToken() == TRIGGER_MODE)
        reply = device.verifyFractionCollectionTRIGGER_MODE(examined, timeTableEntry);
    else if (peakParameterSet(examined.getToken()) != 0)
        reply = PeakDetectorParamsComplete::verifyPeakDetectionParameters(examined);
    else if (isOnParameter(examined.getToken()))
        reply = REPLY_DONE;
    answer(examined, reply);
}

// Runs the dispatchers in a fixed order and stops at the first reply other than REPLY_NOT_HANDLED.
// That code therefore means "ask the next one" inside this method, and reaches the sender only if
// the token is not a parameter setting either.
int32_t FractionCollectionCommands::dispatchTotab(TotabSignal& command)
{
    // Has to come before the dispatchers, because they apply a setting at once. FRACCOL:SCHEME
    // (19303) during an analysis is refused without any call that changes the device, while
    // FRACCOL:FORBIDDEN:ON is not in the set and goes through.
    if (NOT_DURING_ANALYSIS.count(command.getToken()) != 0 && device.isInAnalysis())
        return REPLY_IN_ANALYSIS;
    int32_t reply = dispatchSetting(command);
    if (reply == REPLY_NOT_HANDLED)
        reply = dispatchExternalSource(command);
    if (reply == REPLY_NOT_HANDLED)
        reply = dispatchRinse(command);
    if (reply == REPLY_NOT_HANDLED)
        reply = dispatchQuery(command);
    // A parameter whose effect the device does not have yet (the external trigger sources, the rinse) is
    // taken, so that the parameter handler keeps its value and a method that holds it loads again.
    if (reply == REPLY_NOT_HANDLED && isParameterSetting(command.getToken()))
    {
        // Set tokens without a case in the dispatchers end up here: the trigger mode, the peak
        // parameter sets and the ON parameters. FRACCOL:TRIGGER:MODE (18602), for instance, is
        // acknowledged here, while the device takes its values in handleTTSig. A plain query such
        // as 18701 is no set token and remains "not handled".
        TRACE_STREAM(totabScope, 1,
                     "FractionCollectionCommands: parameter kept, not applied: " << command.getInstruction());
        reply = REPLY_DONE;
    }
    return reply;
}

// Where a device method returns a code, that code becomes the reply; setters called without using
// a result are answered with REPLY_DONE.
int32_t FractionCollectionCommands::dispatchSetting(TotabSignal& command)
{
    DeviceFractionCollection& d = device;
    // Zeroed so that arguments left out reach the device as 0. ARGUMENT_COUNT must be at least 5,
    // since the position instructions write up to five numbers into the same array.
    int32_t values[ForbResvPosLists::ARGUMENT_COUNT] = {};
    switch (command.getToken())
    {
    case ENABLE_METHOD: return d.setFractionCollectionENABLE_METHOD(command.getInt(0, 0));
    case FLOW: d.setConfiguredFlow(command.getFixedPoint(0, 0).toDouble()); return REPLY_DONE;
    // Kept in thousandths; the query ACT_MAX_FILL divides by 1000 again.
    case MAX_FILL: return d.setFractionCollectionMAXFILL(thousandths(command, 0));
    case MAX_FILL_MODE: return d.setFractionCollectionMAXFILL_MODE(command.getInt(0, 0));
    case COLLECTION_MODE: return d.setFractionCollectionCOLLECTIONMODE(command.getInt(0, 0));
    case NEEDLE_POSITION: return d.setFractionCollectionNEEDLEPOSITION(command.getInt(0, 0));
    case NEEDLE_OFFSET_TOP: return d.setFractionCollectionNEEDLEPOSITION_OFFSET_TOP(thousandths(command, 0));
    case NEEDLE_OFFSET_SURFACE: return d.setFractionCollectionNEEDLEPOSITION_OFFSET_SURFACE(thousandths(command, 0));
    case VOLUME_AUTORESET: return d.setFractionCollectionVOLUME_AUTORESET(command.getInt(0, 0));
    case RECOVERY: return d.setFractionCollectionRECOVERY(command.getInt(0, 0));
    case RECOVERY_MODE: return d.setFractionCollectionRECOVERY_MODE(command.getInt(0, 0));
    case RECOVERY_OVERFILL: return d.setFractionCollectionRECOVERY_OVERFILL(command.getInt(0, 0));
    case RECOVERY_OUT_OF_POSITIONS: return d.setFractionCollectionRECOVERY_OUTOFPOSITIONS(command.getInt(0, 0));
    case RINSE_PROGRAM: return d.setFractionCollectionRINSE_PROGRAM(command.getInt(0, 0), command.getInt(1, 0));
    case MSD_INSTALLED: return d.setFractionCollectionMSD_INSTALLED(command.getInt(0, 0));
    case CLUSTER_TOPOLOGY: return d.getCluster().setTopology(command.getInt(0, 0));
    case SCHEME: return d.setFractionCollectionScheme(command.getInt(0, 0));
    case FORBIDDEN_ON: return d.setFractionCollectionFORBIDDEN_ON(command.getInt(0, 0));
    case RESERVED_ON: return d.setFractionCollectionRESERVED_ON(command.getInt(0, 0));
    case OUT_OF_POSITIONS: return d.setFractionCollectionOUTOFPOSITIONS(command.getInt(0, 0));
    case OUT_OF_POSITIONS_PREPARE: return d.setFractionCollectionOUTOFPOSITIONS_PREPARE(command.getInt(0, 0));
    case OVERFILL: d.getCollectorSettings().setOverfillMode(command.getInt(0, 0)); return REPLY_DONE;
    case ADDITIONAL_DELAY: d.setAdditionalDelay(command.getFixedPoint(0, 0).toDouble()); return REPLY_DONE;
    case FIRST_POSITION_MODE: return d.setFractionCollectionFIRSTPOSITION_MODE(command.getInt(0, 0));
    // Filling the array inside the argument list works, because both arguments are evaluated
    // before the device method starts, and values is passed as a pointer to the filled array.
    case FIRST_POSITION: return d.setFractionCollectionFIRSTPOSITION(values, integerArguments(command, values, 5));
    case RECOVERY_POSITION:
        return d.setFractionCollectionRECOVERY_POSITION(values, integerArguments(command, values, 5));
    case FORBIDDEN_ADD:
    case RESERVED_ADD:
        (void)integerArguments(command, values, ForbResvPosLists::ARGUMENT_COUNT);
        // Both instructions have the same argument layout and differ only in the list they go to.
        // The count is dropped above, as the syntax makes all the arguments mandatory.
        return (command.getToken() == RESERVED_ADD ? d.getReservedLists() : d.getForbiddenLists())
            .addFromArguments(values);
    // The first argument selects the lists: false for forbidden, true for reserved.
    case FORBIDDEN_CLEAR: return d.clearForbiddenOrReservedList(false, command.getInt(0, 0));
    // List number 0 stands for all lists, so FRACCOL:FORBIDDEN:CLEAR 0 makes the same call as
    // CLEARALL.
    case FORBIDDEN_CLEARALL: return d.clearForbiddenOrReservedList(false, 0);
    case RESERVED_CLEAR: return d.clearForbiddenOrReservedList(true, command.getInt(0, 0));
    case RESERVED_CLEARALL: return d.clearForbiddenOrReservedList(true, 0);
    case VOLUME_SET:
        (void)integerArguments(command, values, 5);
        // The volume follows the five position numbers and therefore has index 5.
        return d.doFractionCollectionVOLUME_SET(values, command.getFixedPoint(5, 0).toDouble());
    // The count is passed along because it carries meaning: with fewer numbers the instruction
    // names a position less exactly, and the zeros in the array alone would not show which ones
    // were given.
    case VOLUME_ZERO: return d.doFractionCollectionVOLUME_ZERO(values, integerArguments(command, values, 5));
    case PREPARE_FIRST_POSITION: return d.doFractionCollectionPrepareFirstPosition(command);
    case END_RUN_DONE: return d.doFractionCollectionENDRUN_DONE(command);
    case ANALYSIS_END_OK: return d.checkAnalysisEnd(command);
    // The instruction has the 0 or 1 switch last, the device method wants it first, hence the
    // index order 3, 0, 1, 2. The result is discarded, so the reply is REPLY_DONE in any case.
    case LOCK_TRAY:
        (void)d.unlockLockTrays(command.getInt(3, 0), command.getInt(0, 0), command.getInt(1, 0), command.getInt(2, 0));
        return REPLY_DONE;
    case CLUSTER_ACTIVE: return d.getCluster().requestActiveClusterMember(command.getInt(0, 0));
    default: return REPLY_NOT_HANDLED;
    }
}

// Single instructions are handled in the switch. The families of four follow, each looked up in
// its token array, which yields the kind and the number for a shared device method.
int32_t FractionCollectionCommands::dispatchExternalSource(TotabSignal& command)
{
    DeviceFractionCollection& d = device;
    const int32_t token = command.getToken();
    switch (token)
    {
    case INTERNAL_DEAD_VOLUMES: d.setInternalDeadVolumes(thousandths(command, 0), thousandths(command, 1)); return REPLY_DONE;
    case QTN_PEAK_TRIGGER:
        return d.receivedFractionCollectionQTN_PEAKTRIGGER(command.getInt(0, 0), command.getInt(1, 0));
    case DEAD_VOLUME_ADD: return d.addFractionCollectionExternalSourceDeadVolume(command);
    case DEAD_VOLUME_DEL: return d.deleteFractionCollectionExternalSourceDeadVolume(command);
    case TRIGGER:
        // The second argument is optional and is read only when present; otherwise the device gets
        // an empty text. The device is also told whether the command unit sent the trigger.
        return d.doFractionCollectionTRIGGER(command.getInt(0, 0) == 1, command.isFromCommandUnit(),
                                             command.hasArg(1) ? command.getStr(1, 0) : "");
    default: break;
    }
    // Token 19062, for example, is the third in its array and so addresses peak detector set 3. A
    // result of 0 moves on to the next family.
    if (const int32_t n = peakParameterSet(token, PEAK_DETECTOR_TOKENS); n != 0)
        return d.setFractionCollectionExternalSource(KIND_PEAK_DETECTOR, n, command);
    // Token 19101 gives n = 2, although it does not follow 19023, the token of the first member.
    if (const int32_t n = peakParameterSet(token, PEAK_DELAY_TOKENS); n != 0)
        return d.setFractionCollectionExternalSourceDelay(KIND_PEAK_DETECTOR, n, command.getFixedPoint(0, 0).toDouble());
    if (const int32_t n = peakParameterSet(token, GPIO_DELAY_TOKENS); n != 0)
        return d.setFractionCollectionExternalSourceDelay(KIND_GPIO, n, command.getFixedPoint(0, 0).toDouble());
    if (const int32_t n = peakParameterSet(token, PEAK_DELAY_MODE_TOKENS); n != 0)
        return d.setFractionCollectionExternalSourceDelayMode(KIND_PEAK_DETECTOR, n, command.getInt(0, 0));
    if (const int32_t n = peakParameterSet(token, GPIO_DELAY_MODE_TOKENS); n != 0)
        return d.setFractionCollectionExternalSourceDelayMode(KIND_GPIO, n, command.getInt(0, 0));
    // No kind is passed here, since only the peak detectors have a dead volume family.
    if (const int32_t n = peakParameterSet(token, PEAK_DEAD_VOLUME_TOKENS); n != 0)
        return d.setFractionCollectionExternalSourceDeadVolume(n, command.getFixedPoint(0, 0).toDouble());
    return REPLY_NOT_HANDLED;
}

int32_t FractionCollectionCommands::dispatchRinse(TotabSignal& command)
{
    DeviceFractionCollection& d = device;
    const int32_t token = command.getToken();
    // Checked ahead of the switch so that a step sent from outside cannot disturb the sequence of
    // a rinse. Starting, aborting and asking for the remaining time are not steps and remain open
    // to the command unit.
    if (RINSE_STEPS.count(token) != 0 && command.isFromCommandUnit())
        return REPLY_BUSY;
    switch (token)
    {
    case RINSE: return d.doFractionCollectionRINSE(command.getInt(0, 0));
    // Begin, switch valve, wait and end pass the instruction itself on to the device, besides any
    // value read from it.
    case RINSE_BEGIN: return d.execFractionCollectionRINSE_BEGIN(command);
    case RINSE_SWITCH_VALVE: return d.execFractionCollectionRINSE_SWITCHVALVE(command, command.getInt(0, 0));
    case RINSE_WAIT: return d.execFractionCollectionRINSE_WAIT(command, command.getInt(0, 0));
    case RINSE_INC_LOOP_COUNTER: return d.execFractionCollectionRINSE_INCLOOPCOUNTER();
    case RINSE_END: return d.execFractionCollectionRINSE_END(command);
    case RINSE_ABORT: return d.abortFractionCollectionRINSE(RINSE_ABORT_COMMAND, 1);
    // The only query among the rinse tokens. It is answered here, before dispatchQuery is reached.
    case ACT_RINSE: command.setInt(d.remainingRinseTime(), 0, 0); return REPLY_DONE;
    default: return REPLY_NOT_HANDLED;
    }
}

// Writes results into the instruction by argument index, which must follow the order of the out
// arguments in its syntax entry.
int32_t FractionCollectionCommands::dispatchQuery(TotabSignal& command)
{
    DeviceFractionCollection& d = device;
    switch (command.getToken())
    {
    case ACT_TRIGGER_MODE: d.queryActualTriggerMode(command); return REPLY_DONE;
    // Gives the flow the device is using, while FLOW sets the configured one.
    case ACT_FLOW: command.setFloat(static_cast<float>(d.getFlow()), 0, 0); return REPLY_DONE;
    case ACT_MAX_FILL:
        // Converts thousandths back to the unit of the instruction: 12500 is reported as 12.5. The
        // divisor is floating point, so the fraction is not cut off.
        command.setFloat(static_cast<float>(d.getCollectorSettings().getMaxFill() / 1000.0), 0, 0);
        return REPLY_DONE;
    case RECOVERY_MODE_QUERY: command.setInt(d.getRecoveryMode(), 0, 0); return REPLY_DONE;
    case ACT_CLUSTER_ACTIVE: command.setInt(d.getCluster().getActiveClusterMemberCode(), 0, 0); return REPLY_DONE;
    case FIRST_POSITION_MODE_QUERY: command.setInt(d.getFirstPositionMode(), 0, 0); return REPLY_DONE;
    // All the position queries share one writer and differ only in the position they pass to it.
    case ACT_POSITION: d.writeExternalPosition(command, d.getCurrentPosition()); return REPLY_DONE;
    case FIRST_POSITION_QUERY: d.writeExternalPosition(command, d.getUserFirstPosition()); return REPLY_DONE;
    case FIRST_POSITION_LAST_ANALYSIS: d.writeExternalPosition(command, d.getFPLAPosition()); return REPLY_DONE;
    case LAST_POSITION_LAST_ANALYSIS: d.writeExternalPosition(command, d.getLPLAPosition()); return REPLY_DONE;
    case RECOVERY_POSITION_QUERY:
        d.writeExternalPosition(command, d.getRecoveryFirstPosition());
        return REPLY_DONE;
    // The reply comes from the device here, because the instruction also carries the position
    // being asked about.
    case VOLUME_QUERY: return d.queryFractionCollectionVOLUME(command);
    case INTERNAL_DEAD_VOLUMES_QUERY:
        command.setFixedPoint(FixedPoint(0.0, 3), 0, 0);
        command.setFixedPoint(FixedPoint(0.0, 3), 1, 0);
        return REPLY_DONE;
    case PEAK_INFO:
    {
        // Both start at 0, so the answer is defined even if no time is filled in.
        int32_t lastBegin = 0;
        int32_t lastEnd = 0;
        d.getPeakDetectorSources().getPeakTimes(lastBegin, lastEnd);
        command.setInt(lastBegin, 0, 0);
        command.setInt(lastEnd, 1, 0);
        return REPLY_DONE;
    }
    case INTERNAL_DEAD_VOLUMES_2_QUERY:
        // Rounded to three decimals, as the Fixed formats of the syntax entry require; sensor to
        // valve comes first, valve to tip second.
        command.setFixedPoint(FixedPoint(d.getDeadVolumeSensorToValve(), 3), 0, 0);
        command.setFixedPoint(FixedPoint(d.getDeadVolumeValveToTip(), 3), 1, 0);
        return REPLY_DONE;
    default: break;
    }
    // The queries of the families are found by their own token arrays, in the same order as the
    // set tokens. Token 19032 is the second of its array and asks for peak detector 2.
    if (const int32_t n = peakParameterSet(command.getToken(), ACT_PEAK_ON_TOKENS); n != 0)
    {
        command.setInt(d.getExternalSourceOn(KIND_PEAK_DETECTOR, n), 0, 0);
        return REPLY_DONE;
    }
    if (const int32_t n = peakParameterSet(command.getToken(), ACT_GPIO_ON_TOKENS); n != 0)
    {
        command.setInt(d.getExternalSourceOn(KIND_GPIO, n), 0, 0);
        return REPLY_DONE;
    }
    if (const int32_t set = peakParameterSet(command.getToken(), ACT_PEAK_PARAMETER_TOKENS); set != 0)
    {
        // Writes the complete parameter set into the instruction, not a single value as for the ON
        // queries.
        d.getPeakDetectorParams(set).writeParameters(command);
        return REPLY_DONE;
    }
    // Last stop of the chain; dispatchTotab then checks whether the token is at least a parameter
    // setting.
    return REPLY_NOT_HANDLED;
}
