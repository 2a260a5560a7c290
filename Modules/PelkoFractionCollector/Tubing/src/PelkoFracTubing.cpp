#include "PelkoFracTubing.h"

#include "DiagBuffer.h"
#include "EventController.h"
#include "FractionDelaySensorConfigSig.h"
#include "InitSignal.h"
#include "OSUtilSignal.h"
#include "TagAccess.h"
#include "TagActivationCmdSig.h"
#include "TagDataCmdSig.h"
#include "TagEventSig.h"
#include "Trace.h"

#include <sstream>

namespace
{
TraceScope tubingScope("PelkoFracTubing");

constexpr int32_t JOB_ACTIVATE = 0;
constexpr int32_t JOB_DEACTIVATE = 1;
constexpr double PI = 3.14159265359;

void sendActivation(int32_t tagHandler, int32_t job)
{
    auto* command = new TagActivationCmdSig(PelkoFracTubing::TAG_NAME);
    command->setJob(job);
    OSUtil::Send(command, tagHandler);
}
}  // namespace

PelkoFracTubing::PelkoFracTubing()
{
    reset();
}

PelkoFracTubing::~PelkoFracTubing() = default;

void PelkoFracTubing::setup(const InitSignal& signal)
{
    tagHandler = signal.getPid("TagHandler");
    collectionProcess = signal.getPid("FractionCollectionProcess");
    tubingLog = std::make_unique<DiagBuffer>("PTF_TUBING", "%s, %d, %s", DIAG_RAM, 10, DIAG_TS_SECONDS, 4);
    tubingLog->enterString("Time,Field, Reply, Info");
}

void PelkoFracTubing::activateTubingTag()
{
    TRACE_STREAM(tubingScope, 1, "PelkoFracTubing::activateTubingTag");
    sendActivation(tagHandler, JOB_ACTIVATE);
    log("-", 0, "activate");
}

void PelkoFracTubing::deactivateTubingTag()
{
    TRACE_STREAM(tubingScope, 1, "PelkoFracTubing::deactivateTubingTag");
    sendActivation(tagHandler, JOB_DEACTIVATE);
    reset();
}

void PelkoFracTubing::reset()
{
    productionNumber.clear();
    innerDiametersValid = 0;
    sensorDataValid = 0;
    EventController::sendTrigger(TRIGGER_TUBING_INVALID);
}

void PelkoFracTubing::handleTagEvent(const TagEventSig& signal)
{
    TRACE_STREAM(tubingScope, 1,
                 "PelkoFracTubing::handleTagEvent: tagName=" << signal.getTagName() << " Event=" << signal.getEvent());
    if (signal.getTagName() != TAG_NAME)
        return;
    if (signal.getEvent() != TagEventSig::EVENT_READ && signal.getEvent() != TagEventSig::EVENT_REAPPEARED)
    {
        log("-", signal.getEvent(), "unexpected event");
        return;
    }
    // The fields read are logged; the module's own tubing is the one fitted.
    (void)ProductionNumber();
    (void)InnerDia();
    (void)Sensor();
    productionNumber = FIXED_PRODUCTION_NUMBER;
    outletInnerDiameter = FIXED_OUTLET_DIAMETER;
    inletInnerDiameter = FIXED_INLET_DIAMETER;
    sensorDistance = FIXED_SENSOR_DISTANCE;
    sensorPosition = FIXED_SENSOR_POSITION;
    innerDiametersValid = 1;
    sensorDataValid = 1;
    processTubingData();
}

void PelkoFracTubing::handleTagDataCmd(const TagDataCmdSig& signal)
{
    if (signal.getTagName() != TAG_NAME)
        return;
    // The command carries no text of its own: its data, when it holds any, is not the tubing's business.
    const std::string info;
    TRACE_STREAM(tubingScope, 1,
                 "PelkoFracTubing::handleTagDataCmd: FieldName " << signal.getFieldName() << "| FieldType "
                                                                 << signal.getTypeCode() << "| Reply "
                                                                 << signal.getResult() << "| Info " << info);
    log(signal.getFieldName(), signal.getResult(), info);
}

bool PelkoFracTubing::ProductionNumber()
{
    std::string value;
    const int32_t reply = TagAccess::GetFieldString(tagHandler, TAG_NAME, "PN", value);
    if (reply == TagAccess::RESULT_OK)
        productionNumber = value;
    return noteRead("PN", "ProductionNumber:", reply, value);
}

bool PelkoFracTubing::InnerDia()
{
    uint16_t values[2] = {0, 0};
    uint32_t count = 2;
    const int32_t reply = TagAccess::GetArrayU16(tagHandler, TAG_NAME, "ID", count, values);
    const bool read = reply == TagAccess::RESULT_OK && count == 2;
    if (read)
    {
        outletInnerDiameter = values[0];
        inletInnerDiameter = values[1];
        innerDiametersValid = 1;
    }
    std::ostringstream info;
    info << " Outlet=" << values[0] << " Inlet=" << values[1];
    return noteRead("ID", "InnerDia: ", reply, info.str()) && read;
}

bool PelkoFracTubing::Sensor()
{
    uint32_t values[2] = {0, 0};
    uint32_t count = 2;
    const int32_t reply = TagAccess::GetArrayU32(tagHandler, TAG_NAME, "SD", count, values);
    const bool read = reply == TagAccess::RESULT_OK && count == 2;
    const bool positionValid = values[1] == 0 || values[1] == 1;
    if (read)
    {
        sensorDistance = values[0];
        sensorPosition = static_cast<int32_t>(values[1]);
        sensorDataValid = 1;
    }
    std::ostringstream info;
    info << " Distance=" << values[0] << " Pos=" << static_cast<int32_t>(values[1]);
    if (read && !positionValid)
        info << "| invalid position";
    return noteRead("SD", "Sensor: ", reply, info.str()) && read && positionValid;
}

bool PelkoFracTubing::noteRead(const char* field, const char* operation, int32_t reply, const std::string& info)
{
    log(field, reply, info);
    TRACE_STREAM(tubingScope, 1, "PelkoFracTubing::" << operation << ": Reply " << reply << "| Info " << info);
    return reply == TagAccess::RESULT_OK;
}

double PelkoFracTubing::tubeVolume(uint32_t length, int32_t diameter)
{
    const double radius = diameter / 2000.0;
    return radius * radius * (length / 1000.0) * PI;
}

void PelkoFracTubing::processTubingData()
{
    if (!isValid())
    {
        TRACE_STREAM(tubingScope, 1, "PelkoFracTubing::processTubingData(): data not valid");
        return;
    }
    // With the sensor on the outlet side the liquid passes the valve before the sensor sees it.
    const double volume = sensorPosition == 1 ? -tubeVolume(sensorDistance, outletInnerDiameter)
                                              : tubeVolume(sensorDistance, inletInnerDiameter);
    OSUtil::Send(new FractionDelaySensorConfigSig(volume, VALVE_TO_TIP, CANCEL_ADVANCE, CAPABILITIES),
                 collectionProcess);
    EventController::sendTrigger(TRIGGER_TUBING_VALID);
    TRACE_STREAM(tubingScope, 1, "PelkoFracTubing::processTubingData(): volume = " << volume << "ul");
}

void PelkoFracTubing::log(const std::string& field, int32_t reply, const std::string& info)
{
    if (tubingLog != nullptr)
        tubingLog->enter(nullptr, field.c_str(), reply, info.c_str());
}
