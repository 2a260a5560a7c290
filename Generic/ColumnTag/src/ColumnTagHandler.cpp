/*
 * Runs the process that owns the column tags and answers the COL commands for them. Init phases
 * register commands and event objects first, then the tags, and finally start the timer and the
 * columns. After that everything arrives through sigHandler: commands, tag events, column reports,
 * timer ticks, run starts and list requests. Commands read or change a column's record, and
 * whatever may alter the match between the active column and the required type ends in
 * checkColumnType, which reports it to the event controller. The setup methods must be called
 * before the init phases that use their values.
 */
#include "ColumnTagHandler.h"

#include "Assertion.h"
#include "ColumnTag.h"
#include "ColumnTagEventObjects.h"
#include "ColumnTagSignal.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "FixedPoint.h"
#include "InitSignal.h"
#include "ListSignal.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "ParameterDescription.h"
#include "ParameterHandler.h"
#include "Parser.h"
#include "RegisterListing.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"
#include "SyntaxTableEntry.h"
#include "TagEventSig.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceScope.h"

#include <algorithm>
#include <vector>

namespace
{
TraceScope scope("ColumnTagHandler");

// Serves as the process name and also as the receiver in the command rows, so both have to stay
// the same.
constexpr const char* NAME = "ColumnTagHandler";
constexpr uint8_t PRIORITY = 25;
constexpr uint32_t STACK_SIZE = 8000;
constexpr uint32_t TICK_MS = 1000;
constexpr int32_t RUN_TIMER_KIND_RUN = 1;
constexpr int32_t RESULT_OUT_OF_RANGE = 502;
constexpr int32_t RESULT_UNKNOWN_TOKEN = 503;
// Results from this number on are still acknowledged although they are not RESULT_OK; see
// handleCommand.
constexpr int32_t ACK_FROM = 650;

constexpr uint32_t QUERY = 0x1;
constexpr uint32_t HOME_VALUES = 0x4;
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr uint32_t CONTROL = 0x4000;

// The values run without gaps from 18100 to 18129, and handleCommand tests the range DESC to CLR.
// A new column token belongs between these two, or it is answered as unknown.
enum Token : int32_t
{
    DESC = 18100,
    INJ,
    MPH,
    VVOL,
    RCT,
    RCT_QUERY,
    CTV,
    ACT_COL,
    DATA,
    DATA_QUERY,
    CMNT,
    SER,
    PROD,
    BAT,
    LEN,
    DIA,
    PTSZ,
    MPRS,
    MTMP,
    DATAX,
    DATAX_QUERY,
    SERVICE_SEAL,
    SEAL_QUERY,
    PTMP,
    MFGD,
    FUSD,
    LUSD,
    SEAL,
    RST,
    CLR,
};

// Thirteen values that follow the column location, so they have the parameter indexes 1 to 13. The
// order must match the index numbers used in columnCommand, and the output list below must keep
// the same order.
constexpr const char* DATA_LIST = "<inout:String_32><inout:String_32><inout:String_14><inout:String_10><inout:String_8>"
                                  "<inout:Int_0_500><inout:Fixed_0_50_3><inout:Fixed_0_25_1><inout:Fixed_0_50_3>"
                                  "<inout:Int_0_2000><inout:Int_0_255><inout:Fixed_0_14_1><inout:Int_0_65535>";
constexpr const char* DATA_OUT_LIST = "<out:String_32><out:String_32><out:String_14><out:String_10><out:String_8>"
                                      "<out:Int_0_500><out:Fixed_0_50_3><out:Fixed_0_25_1><out:Fixed_0_50_3>"
                                      "<out:Int_0_2000><out:Int_0_255><out:Fixed_0_14_1><out:Int_0_65535>";

const std::vector<SyntaxTableEntry>& commandRows()
{
    // The rows hold only the c_str() pointers of these two strings. They are static, and built
    // before the rows, so that the pointers stay valid as long as the table does.
    static const std::string data = std::string("COL:DATA <inout:Int_1_8>") + DATA_LIST;
    static const std::string dataQuery = std::string("COL:DATA? <inout:Int_1_8>") + DATA_OUT_LIST;
    static const std::vector<SyntaxTableEntry> rows = {
        {"COL:DESC? <inout:Int_1_8><out:String_32>", DESC, NAME, nullptr, QUERY},
        {"COL:INJ? <inout:Int_1_8><out:Int_0_65535>", INJ, NAME, nullptr, QUERY},
        {"COL:MPH? <inout:Int_1_8><out:Fixed_0_14_1><out:Fixed_0_14_1>", MPH, NAME, nullptr, QUERY},
        {"COL:VVOL? <inout:Int_1_8><out:Fixed_0_50_3>", VVOL, NAME, nullptr, QUERY},
        {"ACT:CTV? <out:Int_0_1>", CTV, "EventController", nullptr, QUERY},
        {"ACT:COL? <out:Int_-1_1><out:Int_-1_1><out:Int_-1_1><out:Int_-1_1><out:Int_-1_1><out:Int_-1_1>"
         "<out:Int_-1_1><out:Int_-1_1>",
         ACT_COL, NAME, nullptr, QUERY},
        {data.c_str(), DATA, NAME, nullptr, CONTROL},
        {dataQuery.c_str(), DATA_QUERY, NAME, nullptr, QUERY},
        {"COL:CMNT? <inout:Int_1_8><out:String_32>", CMNT, NAME, nullptr, QUERY},
        {"COL:SER? <inout:Int_1_8><out:String_10>", SER, NAME, nullptr, QUERY},
        {"COL:PROD? <inout:Int_1_8><out:String_14>", PROD, NAME, nullptr, QUERY},
        {"COL:BAT? <inout:Int_1_8><out:String_8>", BAT, NAME, nullptr, QUERY},
        {"COL:LEN? <inout:Int_1_8><out:Int_0_500>", LEN, NAME, nullptr, QUERY},
        {"COL:DIA? <inout:Int_1_8><out:Fixed_0_50_3>", DIA, NAME, nullptr, QUERY},
        {"COL:PTSZ? <inout:Int_1_8><out:Fixed_0_25_1>", PTSZ, NAME, nullptr, QUERY},
        {"COL:MPRS? <inout:Int_1_8><out:Int_0_2000>", MPRS, NAME, nullptr, QUERY},
        {"COL:MTMP? <inout:Int_1_8><out:Int_0_255>", MTMP, NAME, nullptr, QUERY},
        {"COL:DATAX <inout:Int_1_8><inout:str>[<out:str>]", DATAX, NAME, nullptr, CONTROL},
        {"COL:DATAX? <inout:Int_1_8><out:str>", DATAX_QUERY, NAME, nullptr, QUERY},
        {"COL:~SEAL <inout:Int_1_8><inout:Int_0_2>", SERVICE_SEAL, NAME, nullptr, NON_OFFICIALS},
        {"COL:SEAL? <inout:Int_1_8><out:Int_0_2>", SEAL_QUERY, NAME, nullptr, QUERY},
        {"COL:PTMP? <inout:Int_1_8><out:Int_0_255>", PTMP, NAME, nullptr, QUERY},
        {"COL:MFGD? <inout:Int_1_8><out:int>", MFGD, NAME, nullptr, QUERY},
        {"COL:FUSD? <inout:Int_1_8><out:int>", FUSD, NAME, nullptr, QUERY},
        {"COL:LUSD? <inout:Int_1_8><out:int>", LUSD, NAME, nullptr, QUERY},
        {"COL:SEAL <inout:Int_1_8><inout:Int_0_2>", SEAL, NAME, nullptr, CONTROL},
        {"COL:~RST <inout:Int_1_8>", RST, NAME, nullptr, NON_OFFICIALS},
        {"COL:~CLR <inout:Int_1_8>", CLR, NAME, nullptr, NON_OFFICIALS},
    };
    return rows;
}

const ParameterDescription& requiredTypeParameter()
{
    // Static like the description, which keeps a pointer to it. Registering and unregistering pass
    // the address of the same description object.
    static const char* const defaults[] = {"RCT ''"};
    static const ParameterDescription description = {
        ParameterDescription::KIND_BASIC,
        ParameterDescription::CATEGORY_HOME,
        1,
        0,
        2,
        {{ParameterDescription::ROLE_SET, "RCT <inout:String_14>", HOME_VALUES, RCT},
         {ParameterDescription::ROLE_QUERY, "RCT? <out:String_14>", QUERY, RCT_QUERY},
         {},
         {}},
        2,
        defaults,
    };
    return description;
}

// A stored value of that many decimals, as a fixed-point output.
void setScaled(TotabSignal& command, uint32_t value, int32_t decimals, uint32_t index)
{
    // Splits the stored integer into whole part and fraction: 4600 with 3 decimals gives factor
    // 1000, hence 4 and 600, which is 4.600; 85 with 1 decimal gives 8 and 5, which is 8.5.
    int32_t factor = 1;
    for (int32_t i = 0; i < decimals; ++i)
        factor *= 10;
    const auto raw = static_cast<int32_t>(value);
    (void)command.setFixedPoint(FixedPoint(raw / factor, raw % factor, decimals), index, 0);
}
}  // namespace

ColumnTagHandler::ColumnTagHandler() : AppProcess(NAME, PRIORITY, STACK_SIZE, 1) {}

ColumnTagHandler::~ColumnTagHandler() = default;

// Locations count from 0 here, while the commands count from 1. A column has to be added before
// init phase 3 to get its tag registered, and a location can be filled only once. After a panic
// the existing columns are left as they were.
void ColumnTagHandler::addColumn(int32_t location, int32_t tagEnabled, int16_t reappearanceWait)
{
    if (location < 0 || location >= LOCATIONS)
    {
        PANIC("ColumnTagHandler, invalid column id!");
        return;
    }
    if (columns[static_cast<size_t>(location)] != nullptr)
    {
        PANIC("ColumnTagHandler, column already exists!");
        return;
    }
    columns[static_cast<size_t>(location)] = std::make_unique<ColumnTag>(location, tagEnabled, reappearanceWait);
}

// Needed before init phase 2, which panics otherwise. The order of the nine values matters: the
// first four also go to each column in phase 3, while ColumnTagEventObjects::define reads the
// first and the last five.
void ColumnTagHandler::setEventParameters(int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5, int32_t p6,
                                          int32_t p7, int32_t p8, int32_t p9)
{
    const int32_t values[9] = {p1, p2, p3, p4, p5, p6, p7, p8, p9};
    std::copy(std::begin(values), std::end(values), p);
    eventParametersSet = true;
}

// Needed before init phase 3, where the same three values are passed to the tag registration of
// each configured column.
void ColumnTagHandler::setRfTagParameters(int32_t base, int32_t g, uint8_t ph)
{
    antennaBase = base;
    gain = g;
    phase = ph;
    tagParametersSet = true;
}

void ColumnTagHandler::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 2:
    {
        // The parser is given a pointer into the table, which is why commandRows returns a static
        // vector and not a temporary one.
        const std::vector<SyntaxTableEntry>& rows = commandRows();
        Parser::registerSyntaxList(static_cast<uint32_t>(rows.size()), rows.data());
        ParameterHandler::registerParameter(&requiredTypeParameter(), NAME, NAME, true, -1);
        // Requests for this listing come back as a ListSignal and are answered in handleList.
        RegisterListing(GetPid(), "COL:DATA", false);
        // Makes the run timer notify this process; sigHandler uses the run start notification to
        // count an injection on the active column.
        auto* registration = new RunTimerRegisterSignal(RUN_TIMER_KIND_RUN, true, false);
        registration->setNoAcknowledge();
        OSUtil::Send(registration, signal->getPid("RunTimer"));
        // Created before phase 3, because the columns are given the plain pointer there. The
        // handler remains the owner.
        diag = std::make_unique<DiagBuffer>("COLTAG", "%d, %s, %d");
        diag->enterString("ColumnLocation, Event, Parameter");
        if (!eventParametersSet)
            PANIC("ColumnTagHandler, event params not set!");
        ColumnTagEventObjects::define(signal->getPid("EventController"), p);
        break;
    }
    case 3:
        if (!tagParametersSet)
            PANIC("ColumnTagHandler, rftag params not set!");
        for (const auto& column : columns)
            if (column != nullptr)
            {
                column->registerTag(signal->getPid("TagHandler"), antennaBase, gain, phase);
                column->setEventParameters(p[0], p[1], p[2], p[3]);
                column->setDiagBuffer(diag.get());
            }
        break;
    case 6:
        // Ticks start only now, when the tags have been registered and the columns have their
        // event parameters. The columns get this process as the target in start.
        timer = OSUtil::SetTimer(TICK_MS, 0, -1, nullptr);
        for (const auto& column : columns)
            if (column != nullptr)
                column->start(GetPid());
        break;
    default:
        break;
    }
    // The base class sees every phase, including those without a case above, and only after the
    // handler's own work for that phase is done.
    AppProcess::DefaultInitHandler(signal);
}

// Takes things down in two steps: the ticks stop in phase 1, and the parameter and the tags are
// unregistered in phase 5. Clearing the timer pointer keeps a repeated phase 1 from killing the
// same timer twice.
void ColumnTagHandler::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1 && timer != nullptr)
    {
        OSUtil::KillTimer(timer);
        timer = nullptr;
    }
    else if (signal->getPhase() == 5)
    {
        ParameterHandler::unregisterParameter(&requiredTypeParameter(), RCT, NAME);
        for (const auto& column : columns)
            if (column != nullptr)
                column->unregisterTag();
    }
    AppProcess::DefaultDeInitHandler(signal);
}

// Each branch has to dispose of its signal in its own way. Commands and list requests go back to
// their sender inside their handlers, the run start is finalized, and tag events, column reports
// and timer signals are freed here. Signals of other types are left to handleSystemSignal.
void ColumnTagHandler::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(*command);
    else if (auto* event = signalCast<TagEventSig>(signal))
    {
        // Tag names identify the column, and the search ends at the first match. An event whose
        // name fits no column is freed without further effect.
        for (const auto& column : columns)
            if (column != nullptr && column->getTagName() == event->getTagName())
            {
                column->handleTagEvent(*event);
                break;
            }
        event->free();
    }
    else if (auto* report = signalCast<ColumnTagSignal>(signal))
    {
        handleColumnSignal(*report);
        report->free();
    }
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
    {
        onTick();
        expiry->free();
    }
    else if (auto* runStart = signalCast<RunTimerRunStartSignal>(signal))
    {
        runStart->Finalize();
        // No null check is needed after this test, since handleColumnSignal stores a location only
        // if a column is configured there. Without a known active column the injection is not
        // counted.
        if (activeLocation != UNKNOWN_LOCATION)
            columns[activeLocation]->countInjection();
    }
    else if (auto* list = signalCast<ListSignal>(signal))
        handleList(*list);
    else
        handleSystemSignal(signal);
}

void ColumnTagHandler::handleColumnSignal(const ColumnTagSignal& report)
{
    const uint8_t location = report.getLocation();
    // The location is unsigned, so only the upper bound needs a check, and it must come before the
    // array access.
    const bool configured = location < LOCATIONS && columns[location] != nullptr;
    switch (report.getKind())
    {
    case ColumnTagSignal::KIND_ACTIVE:
        // A report for a location without a column counts as unknown. This keeps the rule that
        // activeLocation is either UNKNOWN_LOCATION or the index of an existing column, on which
        // the accesses elsewhere rely.
        activeLocation = configured ? location : UNKNOWN_LOCATION;
        TRACE_STREAM(scope, 1, "ColumnTagHandler, active column location: " << location + 1);
        checkColumnType();
        break;
    case ColumnTagSignal::KIND_ACTIVE_UNKNOWN:
        TRACE_STREAM(scope, 1, "ColumnTagHandler, active column location unknown");
        activeLocation = UNKNOWN_LOCATION;
        checkColumnType();
        break;
    case ColumnTagSignal::KIND_TEMPERATURE:
        if (configured)
            columns[location]->reportTemperature(report.getValue());
        break;
    default:
        break;
    }
}

// Lets each column do its periodic work and notes whether its tag is present. The column type is
// checked again only if presence changed at the active location: if its tag was there at the last
// tick and is gone now, the old verdict no longer holds.
void ColumnTagHandler::onTick()
{
    std::array<bool, LOCATIONS> present = {};
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i] != nullptr)
            present[i] = columns[i]->tick();
    const bool activeChanged = activeLocation != UNKNOWN_LOCATION && present[activeLocation] != lastPresent[activeLocation];
    // Stored for all locations, not just the active one, so that after a column switch the next
    // comparison uses that column's own last state.
    lastPresent = present;
    if (activeChanged)
        checkColumnType();
}

// The type is valid only if one is required, the active column is known, and its PROD text equals
// the required type exactly. With "5190-1234" required, a column with "5190-1235" is invalid. The
// trigger is sent on every call, even if the verdict is the same as before.
void ColumnTagHandler::checkColumnType()
{
    // The order of the tests matters: the location must be known before it is used as an index. An
    // empty required type gives invalid, which does not make the instrument not ready, because
    // that state also needs the required condition.
    const bool valid = !requiredType.empty() && activeLocation != UNKNOWN_LOCATION &&
                       columns[activeLocation]->record().prod == requiredType;
    TRACE_STREAM(scope, 1, "ColumnTagHandler, column type is " << (valid ? "valid" : "invalid"));
    EventController::sendTrigger(valid ? ColumnTagEventObjects::TRIGGER_TYPE_VALID
                                       : ColumnTagEventObjects::TRIGGER_TYPE_INVALID);
}

void ColumnTagHandler::handleList(ListSignal& list)
{
    if (list.getKeyword() == "COL:DATA")
        for (const auto& column : columns)
            if (column != nullptr)
                list.addLine(column->getTagName() + " = " + column->dataText() + "\n");
    // The request is returned even if the keyword is another one or no column is configured; it
    // then goes back without added lines.
    list.returnToRequester();
}

void ColumnTagHandler::handleCommand(TotabSignal& command)
{
    int32_t result = ColumnTagData::RESULT_OK;
    switch (command.getToken())
    {
    case RCT:
        requiredType = command.getStr(0, 0);
        TRACE_STREAM(scope, 1, "ColumnTagHandler, required column type: \"" << requiredType << "\"");
        // An empty type withdraws the requirement. Validity is evaluated again right after, as it
        // depends on the text just stored.
        EventController::sendTrigger(requiredType.empty() ? ColumnTagEventObjects::TRIGGER_TYPE_NOT_REQUIRED
                                                          : ColumnTagEventObjects::TRIGGER_TYPE_REQUIRED);
        checkColumnType();
        break;
    case ACT_COL:
        // One output per location: -1 without a column, 0 for a column without a present tag, 1
        // with one. If only columns 1 and 3 are configured and just column 1 has its tag, the
        // outputs begin 1, -1, 0.
        for (uint32_t i = 0; i < LOCATIONS; ++i)
            (void)command.setInt(columns[i] == nullptr ? -1 : columns[i]->isPresent() ? 1 : 0, i, 0);
        break;
    default:
        // RCT_QUERY and CTV lie inside the numeric range but are no column commands, so they are
        // excluded by name. The CTV row names the event controller as receiver.
        result = command.getToken() >= DESC && command.getToken() <= CLR && command.getToken() != RCT_QUERY &&
                         command.getToken() != CTV
                     ? columnCommand(command)
                     : RESULT_UNKNOWN_TOKEN;
        break;
    }
    command.setReplyCode(result);
    // The reply code always carries the exact result, while the acknowledge flag is coarser: 0 and
    // 650 or more give 1, while 502 or 614 give 0.
    command.setAck(result == ColumnTagData::RESULT_OK || result >= ACK_FROM ? 1 : 0);
    command.ReturnToSender();
}

// Expects the column location, counted from 1, as parameter 0. Queries fill their outputs and
// leave the switch to return the column's read result; commands that change something return their
// own result directly.
int32_t ColumnTagHandler::columnCommand(TotabSignal& command)
{
    const int32_t location = command.getInt(0, 0);
    // The range is tested before the subtraction is used as an index: 1 selects columns[0], and 0
    // is refused, as is a location without a column.
    if (location < 1 || location > LOCATIONS || columns[static_cast<size_t>(location - 1)] == nullptr)
        return RESULT_OUT_OF_RANGE;
    ColumnTag& column = *columns[static_cast<size_t>(location - 1)];
    const ColumnTagData& r = column.record();
    // Outputs start at index 1 because index 0 holds the location in all column commands.
    auto text = [&](const std::string& value, uint32_t index) { (void)command.setStr(value.c_str(), index, 0); };
    auto number = [&](int64_t value, uint32_t index) { (void)command.setInt(static_cast<int32_t>(value), index, 0); };
    switch (command.getToken())
    {
    case DESC: text(r.desc, 1); break;
    case CMNT: text(r.cmnt, 1); break;
    case SER: text(r.ser, 1); break;
    case PROD: text(r.prod, 1); break;
    case BAT: text(r.bat, 1); break;
    case INJ: number(r.inj, 1); break;
    case LEN: number(r.len, 1); break;
    // The pressure is stored in tens, so a stored 60 is sent as 600. A value set as 605 therefore
    // reads back as 600.
    case MPRS: number(r.mprs * 10, 1); break;
    case MTMP: number(r.mtmp, 1); break;
    case PTMP: number(r.ptmp, 1); break;
    case SEAL_QUERY: number(r.seal, 1); break;
    case MFGD: number(r.mfgd, 1); break;
    case FUSD: number(r.fusd, 1); break;
    case LUSD: number(r.lusd, 1); break;
    case DIA: setScaled(command, r.dia, 3, 1); break;
    case PTSZ: setScaled(command, r.ptsz, 1, 1); break;
    case VVOL: setScaled(command, r.vvol, 3, 1); break;
    case MPH:
        // This query gives the lowest pH first and then the highest, whereas the data list below
        // has room for the highest only.
        setScaled(command, r.lowestPh, 1, 1);
        setScaled(command, r.highestPh, 1, 2);
        break;
    case DATA_QUERY:
        // The indexes follow DATA_OUT_LIST, with PROD ahead of SER. A change in the order must be
        // made in both lists, here and in the DATA case.
        text(r.desc, 1);
        text(r.cmnt, 2);
        text(r.prod, 3);
        text(r.ser, 4);
        text(r.bat, 5);
        number(r.len, 6);
        setScaled(command, r.dia, 3, 7);
        setScaled(command, r.ptsz, 1, 8);
        setScaled(command, r.vvol, 3, 9);
        number(r.mprs * 10, 10);
        number(r.mtmp, 11);
        setScaled(command, r.highestPh, 1, 12);
        number(r.inj, 13);
        break;
    case DATAX_QUERY: text(column.dataText(), 1); break;
    case DATA:
    {
        ColumnTagData::Values values;
        values.desc = command.getStr(1, 0);
        values.cmnt = command.getStr(2, 0);
        values.prod = command.getStr(3, 0);
        values.ser = command.getStr(4, 0);
        values.bat = command.getStr(5, 0);
        values.len = static_cast<uint32_t>(command.getInt(6, 0));
        // The decimals are passed on unscaled, as entered; the record turns them into integers
        // when it takes them, so a diameter of 2.1 becomes 2100.
        values.dia = command.getFixedPoint(7, 0).toDouble();
        values.ptsz = command.getFixedPoint(8, 0).toDouble();
        values.vvol = command.getFixedPoint(9, 0).toDouble();
        values.mprs = static_cast<uint32_t>(command.getInt(10, 0));
        values.mtmp = static_cast<uint32_t>(command.getInt(11, 0));
        values.mph = command.getFixedPoint(12, 0).toDouble();
        const int32_t result = column.setData(values);
        // PROD may have been replaced, so the match with the required type is evaluated again.
        // This happens whatever the result was, and for any column, not only the active one.
        checkColumnType();
        return result;
    }
    case DATAX:
    {
        std::string errorKey;
        const int32_t result = column.setDataText(command.getStr(1, 0), errorKey);
        // The second output is optional in the syntax and is set only if a member was named as the
        // cause, such as LEN for a length of 501.
        if (!errorKey.empty())
            text(errorKey, 2);
        checkColumnType();
        return result;
    }
    // Both sealing commands share one method and differ only in the flag: false for the
    // non-official ~SEAL, true for SEAL.
    case SERVICE_SEAL: return column.setSealing(command.getInt(1, 0), false);
    case SEAL: return column.setSealing(command.getInt(1, 0), true);
    case RST: return column.reset();
    case CLR: return column.clear();
    default: break;
    }
    // Reached by the queries only. Their outputs are already filled at this point, so a result
    // other than OK goes out together with the values of the current record.
    return column.readResult();
}
