/*
 * Forms the common part of the configuration jobs: each action gets an id, gathers detail lines
 * for its printout and sends itself to DeviceBedConfigMgr when executed. Result codes are turned
 * into a text and a controller reply number through one table. A controller command or listing can
 * be held by the action until answerHeld() sends it back, at the latest from the destructor.
 */
#include "BedConfigMgrAction.h"

#include "DeviceBedConfigMgr.h"
#include "ListSignal.h"
#include "SignalType.h"
#include "TotabSignal.h"

#include <atomic>
#include <utility>

TYPED_OBJECT_DEFINE(BedConfigMgrAction, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "BedConfigMgrAction")

namespace
{
// Actions are made on the clients' threads.
std::atomic<int32_t> lastActionId{0};

struct ResultEntry
{
    const char* text;
    // Number sent to the controller; 0 makes the command count as acknowledged, as for
    // RE_REDUNDANT_RFID_DATA.
    int32_t reply;
};

// The manager's results from FIRST_RESULT on.
constexpr ResultEntry RESULTS[] = {
    {"RE_DRAWER_LOCKED", 29910},
    {"RE_DRAWER_NOTLOCKED", 29910},
    {"RE_DRAWER_NOTCONFIGURED", 29910},
    {"RE_INVALID_DRAWER", 29901},
    {"RE_INVALID_USRACCGRID_LOC", 29901},
    {"RE_INVALID_USRACCGRID_UNIT", 29902},
    {"RE_INVALID_HWPOSIDX", 29910},
    {"RE_INVALID_HWLOCATION", 29910},
    {"RE_INVALID_LOCATION_UNITRCPOS", 29902},
    {"RE_INVALID_USRACCGRID_LOC_FORLOCK", 29902},
    {"RE_INVALID_LOCKHANDLE", 29910},
    {"RE_NOT_CALIBRATED", 29905},
    {"RE_HWPOS_EMPTY", 29910},
    {"RE_HWPOS_NOTEMPTY", 29910},
    {"RE_HWPOSSHADOW_NOTFOUNDBYKEY", 29910},
    {"RE_HWPOSSHADOW_NOTFOUNDBYIDX", 29910},
    {"RE_INVALID_RFID_DATA", 29909},
    {"RE_REDUNDANT_RFID_DATA", 0},
    {"RE_INVALID_CONTAINER_BEDSPAN", 29910},
    {"RE_INVALID_CONTAINER_LOCATIONS", 29910},
    {"RE_USRACCGRID_LOC_NOTASSOC", 29903},
    {"RE_USRACCGRID_LOC_ALREADYASSOC", 29910},
    {"RE_ODF_DEF_FAILURE", 30522},
    {"RE_ODF_LOAD_FAILURE", 30522},
    {"RE_ODF_LOAD_FAIL_WITH_FALLBACK", 30522},
    {"RE_INVALID_ROTATION", 29904},
    {"RE_LOCATION_NOTEMPTY", 29910},
    {"RE_LOCATION_EMPTY", 29910},
    {"RE_LOCATION_NOTPLATELOADLOC", 29910},
    {"RE_REGISTRY_WRITE_FAILED", 104},
};
// Rows are found by position, so a result code added without a row stops the build. The order of
// the rows is not checked and must follow the codes.
static_assert(sizeof(RESULTS) / sizeof(RESULTS[0]) ==
              BedConfigMgrAction::LAST_RESULT - BedConfigMgrAction::FIRST_RESULT + 1);

// Gives null for codes outside the table's range, among them common results that are not the
// manager's own.
const ResultEntry* FindResult(int32_t code)
{
    if (code < BedConfigMgrAction::FIRST_RESULT || code > BedConfigMgrAction::LAST_RESULT)
    {
        return nullptr;
    }
    return &RESULTS[code - BedConfigMgrAction::FIRST_RESULT];
}

// The index is the job number. The nullptr at 6 keeps the later names in place, so that
// JOB_QUERY_VESSELSTATE stays at 13.
constexpr const char* JOB_NAMES[] = {
    "JOB_CMD_SET_PLATE",
    "JOB_CMD_QUERY_PLATE",
    "JOB_CMD_QUERY_PLATE_ACT",
    "JOB_CMD_QUERY_BEDLOC",
    "JOB_CMD_QUERY_BEDLOCUNIT",
    "JOB_CMD_LIST_BEDLOCS",
    nullptr,
    "JOB_CMD_LIST_BEDLOCUNITS",
    "JOB_CMD_LIST_BEDLOCCALIBSTATE",
    "JOB_CMD_SET_WASHPORT",
    "JOB_CMD_QUERY_WASHPORT",
    "JOB_CMD_SET_VIRTPOSRACK",
    "JOB_CMD_QUERY_VIRTPOSRACK",
    "JOB_QUERY_VESSELSTATE",
    "JOB_QUERY_VESSELSTATE_WITHLOCK",
    "JOB_UPDATE_VESSELSTATE",
    "JOB_UNLOCK_VESSELSTATE_WITHLOCK",
    "JOB_LOCKPHYSDRAWER",
    "JOB_CONFIG_PHYSDRAWER",
    "JOB_CONFIG_PHYSPAYLOAD",
    "JOB_CONFIG_FC_EMISSION",
    "JOB_CALIB_JOBS_EMISSION",
    "JOB_CALIB_JOB_REPLY_PROCESSING",
};
} // namespace

BedConfigMgrAction::BedConfigMgrAction(int32_t job) : job(job), actionId(++lastActionId) {}

BedConfigMgrAction::~BedConfigMgrAction()
{
    // A controller waits for its answer: a job that never ran still gives one.
    answerHeld(RE_ABORTED);
}

// Answers whatever is held, at most once: each pointer is cleared before its signal leaves, so the
// destructor's later call finds nothing after a normal answer.
void BedConfigMgrAction::answerHeld(int32_t result)
{
    if (TotabSignal* command = heldCommand)
    {
        heldCommand = nullptr;
        const int32_t reply = replyCode(result);
        command->setReplyCode(reply);
        // The acknowledge follows the mapped reply and not the raw result, so a non-zero result
        // that maps to 0 is still acknowledged.
        command->setAck(reply == 0 ? 1 : 0);
        command->ReturnToSender();
    }
    if (ListSignal* list = std::exchange(heldList, nullptr))
        list->returnToRequester();
}

// The first failure wins: after 0, then code A, then code B, the result is A.
void BedConfigMgrAction::keepResult(int32_t code)
{
    if (result == 0)
        result = code;
}

const char* BedConfigMgrAction::jobName(int32_t job)
{
    constexpr int32_t count = sizeof(JOB_NAMES) / sizeof(JOB_NAMES[0]);
    // The null test covers the gap in the table, which the range test lets through.
    if (job < 0 || job >= count || JOB_NAMES[job] == nullptr)
    {
        return "???";
    }
    return JOB_NAMES[job];
}

std::string BedConfigMgrAction::resultText(int32_t code)
{
    if (code == RA_DONE)
    {
        return commonResultText(code);
    }
    if (const ResultEntry* entry = FindResult(code))
    {
        return entry->text;
    }
    // Codes without a row still print, for example "RE 7".
    return "RE " + std::to_string(code);
}

int32_t BedConfigMgrAction::replyCode(int32_t code)
{
    if (code == RA_DONE)
    {
        return 0;
    }
    const ResultEntry* entry = FindResult(code);
    // REPLY_OTHER stands in for failures that have no row, so they do not reach the controller as
    // success.
    return entry != nullptr ? entry->reply : REPLY_OTHER;
}

const char* BedConfigMgrAction::getResultText()
{
    // The text is kept in a member because the returned pointer refers to it; the pointer is good
    // until the next call or the end of the action.
    resultTextHeld = resultText(getReply());
    return resultTextHeld.c_str();
}

void BedConfigMgrAction::execute()
{
    OpSeqActionExecuted::execute();
    DeviceBedConfigMgr* manager = DeviceBedConfigMgr::getInstance();
    sendToDevice(manager->getHostPid(), manager, manager->getName());
}

std::string BedConfigMgrAction::describe() { return OpSeqAction::describe() + ": " + printParams(""); }

std::string BedConfigMgrAction::printParams(const std::string&)
{
    // Detail lines come last, since each starts with its own line break.
    return std::string(jobName(job)) + ", JobID=" + std::to_string(actionId) + "," + detailLinesText();
}

std::string BedConfigMgrAction::detailLinesText() const
{
    std::string text;
    for (const std::string& line : detailLines)
    {
        text += "\n " + line;
    }
    return text;
}

void BedConfigMgrAction::appendDetailLine(const std::string& line)
{
    // Empty lines are dropped, so callers may pass optional text without checking.
    if (!line.empty())
    {
        detailLines.push_back(line);
    }
}
