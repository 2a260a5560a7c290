// The "DABUF:" commands and lists of the result data process, and the read positions they set.
#include "ResultDataCommands.h"
#include "ResultDataSignalProcess.h"

#include "Assertion.h"
#include "DataCollection.h"
#include "LibraryForm.h"
#include "ListSignal.h"
#include "OpenCuInfoManager.h"
#include "OpenCuInformation.h"
#include "Parser.h"
#include "RegisterListing.h"
#include "ResultDataId.h"
#include "RingBufferManager.h"
#include "SegmentOperator.h"
#include "SourceInfoManager.h"
#include "SourceInformation.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceScope.h"

#include <string>

namespace
{
TraceScope listScope("ResultDataList");
TraceScope readPosScope("ResultDataSetReadPos");
TraceScope totabScope("ResultDataTotab");

constexpr int32_t LISTING_ID = 27;
constexpr const char* OWNER = "ResultDataSignalProcess";
// Each token enters the syntax table with this offset added, and HandleTotab takes it off again
// before it compares.
constexpr int32_t O = COMMAND_TOKEN_OFFSET;

// The values run without a gap from SRC to MEM, and HandleTotab uses these two as the bounds of
// its range check. A new command needs a value that the bounds enclose, an entry in COMMANDS and a
// case in the switch.
enum Token : int32_t
{
    SRC = 11800,
    CONUM = 11801,
    CONUM_SET = 11802,
    ID = 11803,
    SET = 11804,
    BRACKETS = 11805,
    BRACKETS_SET = 11806,
    MEM = 11807,
};

// The position of a parameter in its syntax string is the index that HandleTotab uses to read or
// set it. In DABUF:CONUM? the name is 0 and the two numbers are 1 and 2, so a new order here needs
// the same change there.
const SyntaxTableEntry COMMANDS[] = {
    {"DABUF:SRC? <inout:str><out:Int_1_2147483647>", SRC + O, OWNER, nullptr, 1},
    {"DABUF:CONUM? <inout:str><out:Int_1_2147483647><out:Int_1_2147483647>", CONUM + O, OWNER, nullptr, 1},
    {"DABUF:CONUM:SET <inout:str><inout:Int_1_2147483647>", CONUM_SET + O, OWNER, nullptr, 1},
    {"DABUF:ID? <inout:Int_1_2147483647><out:str>", ID + O, OWNER, nullptr, 1},
    {"DABUF:SET <inout:str><inout:Int_0_2>", SET + O, OWNER, nullptr, 1},
    {"DABUF:BRACKETS? <inout:str>[<inout:Int_0_2147483647>[<inout:Int_1_2147483647>[<inout:Int_1_2147483647>"
     "<out:Int_1_2147483647><out:Int_0_2147483647><out:Int_0_2147483647><out:Int_0_2147483647>"
     "<out:Int_0_2147483647>]]]",
     BRACKETS + O, OWNER, nullptr, 1},
    {"DABUF:BRACKETS:SET <inout:str>[<inout:Int_0_2147483647>[<inout:Int_1_2147483647>[<inout:Int_0_2147483647>"
     "<out:Int_1_2147483647><out:Int_0_2147483647><out:Int_0_2147483647><out:Int_0_2147483647>"
     "<out:Int_0_2147483647>]]]",
     BRACKETS_SET + O, OWNER, nullptr, 1},
    {"DABUF:MEM? <out:str><out:Fixed_0_99999_2>", MEM + O, OWNER, nullptr, 1},
};

// The value of an optional integer argument, 0 when it is not given.
uint32_t optional(TotabSignal& signal, uint32_t index)
{
    // An omitted argument cannot be told from a given 0. DABUF:BRACKETS? with a name and 5 asks
    // for batch 5, analysis 0 and run 0.
    return signal.hasArg(index) ? static_cast<uint32_t>(signal.getInt(index, 0)) : 0;
}

// Prepares the refusal but does not send it: the caller still has to call ReturnToSender.
void fail(TotabSignal& signal, int32_t code)
{
    signal.setReplyCode(code);
    signal.setAck(0);
}
}  // namespace

void RegisterResultDataCommands(int32_t resultProcess)
{
    Parser::registerSyntaxList(sizeof COMMANDS / sizeof COMMANDS[0], COMMANDS);
    // These keywords have to match the comparisons in HandleList. One that is registered here but
    // not compared there ends in the last PANIC of that method.
    for (const char* keyword : {"DABUF:*", "DABUF:SRC", "DABUF:CONUM", "DABUF:RUNS", "DABUF:BRACKETS"})
        RegisterListing(resultProcess, keyword, false);
}

void ResultDataSignalProcess::HandleTotab(TotabSignal* signal)
{
    const int32_t token = signal->getToken() - O;
    if (token < SRC || token > MEM)
    {
        // A command that was not handled is not acknowledged.
        PANIC("ResultStorage: unknown token");
        signal->setAck(0);
        signal->ReturnToSender();
        return;
    }
    // The medium belongs to no source, so this command is answered before the lookup that the
    // others need.
    if (token == MEM)
    {
        std::string medium;
        float size = 0.0f;
        ringBufferManager->GetMediumInfo(medium, size);
        signal->setStr(medium.c_str(), 0, 0);
        signal->setFloat(size, 1, 0);
        signal->setAck(1);
        signal->ReturnToSender();
        return;
    }
    // DABUF:ID? has a number as its first parameter, so no name is read for it. For the other
    // commands a missing name and an unknown one both give a null source and the reply
    // UNKNOWN_SOURCE.
    const char* name = token == ID ? nullptr : signal->getStr(0, 0);
    const SourceInformation* source = token == ID      ? sourceInfoManager->FindById(signal->getInt(0, 0))
                                      : name != nullptr ? sourceInfoManager->FindByName(name)
                                                        : nullptr;
    if (source == nullptr)
    {
        fail(*signal, UNKNOWN_SOURCE);
        signal->ReturnToSender();
        return;
    }
    TRACE_STREAM(totabScope, 1,
                 "ResultStorage: recv TOTAB  '" << signal->getMnemonic() << "\"" << source->GetName()
                                                << "\"'  (token=" << signal->getToken() << ")");
    const int32_t sourceId = source->GetSourceId();
    int32_t code = 0;
    switch (token)
    {
    case SRC:
        signal->setStr(source->GetName().c_str(), 0, 0);
        signal->setInt(sourceId, 1, 0);
        break;
    case CONUM:
    {
        uint32_t newest = 0;
        uint32_t oldest = 0;
        if (segmentOperator->GetConsecRange(sourceId, newest, oldest))
        {
            // GetConsecRange is given newest before oldest, but the reply carries the oldest
            // number at index 1 and the newest at index 2.
            signal->setInt(static_cast<int32_t>(oldest), 1, 0);
            signal->setInt(static_cast<int32_t>(newest), 2, 0);
        }
        else
            code = NOT_POSSIBLE;
        break;
    }
    case CONUM_SET:
        code = ChangeReadPosition(signal->getCuId(), sourceId, optional(*signal, 1));
        break;
    case ID:
        // The reverse of SRC: here the id is argument 0 and the name argument 1.
        signal->setInt(sourceId, 0, 0);
        signal->setStr(source->GetName().c_str(), 1, 0);
        break;
    case SET:
        // Arguments 0, 1 and 2 become READ_OLDEST and the two values after it. These codes travel
        // in the same parameter as a plain consecutive number, so SegmentOperator tells them apart
        // by value alone.
        code = ChangeReadPosition(signal->getCuId(), sourceId, optional(*signal, 1) + SegmentOperator::READ_OLDEST);
        break;
    case BRACKETS:
    case BRACKETS_SET:
    {
        // Carries the wanted numbers into the search and is read again afterwards for the reply.
        ResultDataId id(optional(*signal, 1), optional(*signal, 2), optional(*signal, 3));
        uint32_t number = 0;
        if (token == BRACKETS)
            code = segmentOperator->FindStartConsec(sourceId, id, number) ? 0 : NOT_POSSIBLE;
        else
            code = ChangeReadPositions(signal->getCuId(), sourceId, id, number);
        if (code != 0)
            break;
        // The order is that of the syntax string. Index 0 stays the source name, so outputs[0],
        // the batch, goes to argument 1, number to argument 4 and RunExtra to argument 8.
        const uint32_t outputs[] = {id.BatchID,   id.AnaID,      id.RunID,    number,
                                    id.TimeStamp, id.BatchExtra, id.AnaExtra, id.RunExtra};
        for (uint32_t index = 0; index < 8; ++index)
            (void)signal->setInt(static_cast<int32_t>(outputs[index]), index + 1, 0);
        break;
    }
    default:
        break;
    }
    // A failed case has left the switch without setting output values, so the sender gets just the
    // reply code and no acknowledgement.
    if (code != 0)
        fail(*signal, code);
    else
        signal->setAck(1);
    signal->ReturnToSender();
}

// Moves the position to a consecutive number or to one of the codes counted from READ_OLDEST.
// Gives 0 on success, NO_READ_ACCESS when no open unit matches controller and source, and
// NOT_POSSIBLE when SegmentOperator refuses the number.
int32_t ResultDataSignalProcess::ChangeReadPosition(int32_t controllerId, int32_t sourceId, uint32_t number)
{
    OpenCuInformation* unit = openCuInfoManager->FindByControllerAndSource(controllerId, sourceId);
    if (unit == nullptr)
    {
        TRACE_STREAM(readPosScope, 1, "ResultData:ChangeReadPositions ControllerId=" << controllerId << " not owner of CU");
        return NO_READ_ACCESS;
    }
    TRACE_STREAM(readPosScope, 1,
                 "ResultData:ChangeReadPosition "
                     << "'" << unit->GetSourceName() << "':"
                     << " ControllerId=" << unit->GetControllerId() << " CuId=" << unit->GetCuId()
                     << " consec=" << number);
    if (!segmentOperator->SetReadPosition(unit->GetCuId(), number))
    {
        TRACE_STREAM(readPosScope, 1, "ResultData: Set new read pos => failed");
        return NOT_POSSIBLE;
    }
    // Reached only once the new position is accepted. After a refusal the unit keeps the
    // collection it holds.
    ReadPositionSetSuccessfull(unit->GetCuId());
    return 0;
}

// Works like ChangeReadPosition but looks the position up by batch, analysis and run. id and
// number are references because HandleTotab puts both into its reply after a success.
int32_t ResultDataSignalProcess::ChangeReadPositions(int32_t controllerId, int32_t sourceId, ResultDataId& id,
                                                     uint32_t& number)
{
    OpenCuInformation* unit = openCuInfoManager->FindByControllerAndSource(controllerId, sourceId);
    if (unit == nullptr)
    {
        TRACE_STREAM(readPosScope, 1,
                     "ResultData:ChangeReadPositions: ControllerId=" << controllerId << " not owner of CU");
        return NO_READ_ACCESS;
    }
    TRACE_STREAM(readPosScope, 1,
                 "ResultData:ChangeReadPositions "
                     << "'" << unit->GetSourceName() << "':"
                     << " ControllerId=" << unit->GetControllerId() << " CuId=" << unit->GetCuId()
                     << " AnalysisId=" << id.AnaID << " RunId=" << id.RunID);
    if (!segmentOperator->SetReadPosition(unit->GetCuId(), id, number))
    {
        TRACE_STREAM(readPosScope, 1, "ResultData:ChangeReadPositions => failed");
        return NOT_POSSIBLE;
    }
    ReadPositionSetSuccessfull(unit->GetCuId());
    return 0;
}

// Last step of both position changes: it drops the data held for the old position and starts
// reading at the new one.
void ResultDataSignalProcess::ReadPositionSetSuccessfull(int32_t cuId)
{
    TRACE_STREAM(readPosScope, 2, "ResultData:ReadPositionSetSuccessfull => successfull");
    if (OpenCuInformation* unit = openCuInfoManager->Find(cuId))
    {
        // The held collection was read for the old position. It is taken from the unit before new
        // data is requested, so that reading does not go on from it.
        std::unique_ptr<DataCollection> held = unit->TakeDataCollection();
        segmentOperator->ReturnDataCollection(held);
    }
    // The request is only noted in SegmentOperator here. Without the forwarding that follows, it
    // would wait there until another handler forwards.
    segmentOperator->SetReadDataRequest(cuId);
    ForwardRingBufferRequests();
}

void ResultDataSignalProcess::HandleList(ListSignal* signal)
{
    // A wrong listing id or keyword raises PANIC, but the signal still goes back to its sender at
    // the end.
    if (signal->getListingId() != LISTING_ID)
        PANIC("ResultDataSignalProcess: listsignal wrong job id");
    else
    {
        const std::string& keyword = signal->getKeyword();
        TRACE_STREAM(listScope, 1, "ResultDataSignalProcess: list " << keyword);
        if (keyword == "DABUF:*")
        {
            sourceInfoManager->ListSources(*signal);
            segmentOperator->ListConsecNumbers(*signal);
            segmentOperator->ListBrackets(*signal);
            segmentOperator->ListRuns(*signal);
        }
        else if (keyword == "DABUF:SRC")
            sourceInfoManager->ListSources(*signal);
        else if (keyword == "DABUF:CONUM")
            segmentOperator->ListConsecNumbers(*signal);
        else if (keyword == "DABUF:BRACKETS")
            segmentOperator->ListBrackets(*signal);
        else if (keyword == "DABUF:RUNS")
            segmentOperator->ListRuns(*signal);
        else
            PANIC("ResultDataSignalProcess::ListSignal");
    }
    signal->ReturnToSender();
}
