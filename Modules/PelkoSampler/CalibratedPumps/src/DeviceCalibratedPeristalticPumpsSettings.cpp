/*
 * Serves the signals, commands and list requests that read or change the pumps' calibration
 * values, the bubble sensor's settings and its simulation. A command enters at
 * handleSettingsCommand, which answers the calibration tokens itself and passes the others to the
 * simulation or the sensor handler; false means refused, denied or unknown. The handlers edit the
 * held settings and simSettings in place, and the two apply methods hand these to the bubble
 * sensor while bubbleSensorOwner is -1. Named copies live in two maps: saving writes the held set
 * into a map, loading copies it back.
 */
#include "DeviceCalibratedPeristalticPumps.h"
#include "DeviceCalibratedPeristalticPumpsTrace.h"

#include "BLDCDeviceCallSig.h"
#include "BubbleSensor.h"
#include "BubbleSensorSimulation.h"
#include "CARegUpdateJob.h"
#include "CAVariant.h"
#include "DefaultFloatText.h"
#include "ListSignal.h"
#include "MeteringPump.h"
#include "RegisterListing.h"
#include "RegistryEntries.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace
{
// Registers and simulation points come from outside: each store is bounded.
constexpr size_t MAX_REGISTERS = 64;
// Bounds each of the two point lists by itself, so a simulation can hold up to 1000 points in P1
// and another 1000 in P2.
constexpr size_t MAX_SIM_POINTS = 1000;

// Upper case is needed here, because handleListSignal converts the asked keyword to upper case
// before it compares. A keyword added here also needs its own branch there, since the last else
// takes whatever is left.
const char* const LIST_KEYWORDS[] = {"~BS_SET", "~BS_SIM_SET", "~BS_SIM_TRC", "~MCR"};

// The values count up from 19513, so the order of the names is part of the command interface: a
// name inserted in the middle shifts those after it. VPT_CAL starts again at 19555, after
// CAL_REG_Q at 19550. The simulation tokens must stay together from SIM_ADD to SIM_Q, as they are
// dispatched by range.
enum Token : int32_t
{
    ARM = 19513,
    ARM_Q,
    CAL_EM,
    CAL_EM_Q,
    CAL_MV1,
    CAL_MV1_Q,
    CAL_MV2,
    CAL_MV2_Q,
    CHAN_PRM,
    CHAN_PRM_Q,
    CTRL_EM,
    CTRL_EM_Q,
    CTRL_MV,
    CTRL_MV_Q,
    CTRL_SENS,
    CTRL_SENS_Q,
    CTRL_VD,
    CTRL_VD_Q,
    LIGHT,
    LIGHT_Q,
    NE,
    NE_Q,
    PRMS_LOAD,
    PRMS_SAVE,
    PRMS_Q,
    SIM_ADD,
    SIM_CHAN_PRM,
    SIM_CLEAR,
    SIM_LOAD,
    SIM_SAVE,
    SIM_ON,
    SIM_ON_Q,
    SIM_PRM,
    SIM_Q,
    VOLDIST,
    VOLDIST_Q,
    CAL_REG,
    CAL_REG_Q,
    VPT_CAL = 19555,
    VPT_CAL_Q,
    VPT_NOM,
    VPT_NOM_Q,
};

// Zero is accepted and 10000 is not. NaN fails both comparisons and is refused too.
bool inMaskingRange(double value)
{
    return value >= 0 && value < 10000;
}

// A register name goes between double quotes in the list lines: no quote and no control character.
bool acceptableName(const std::string& name)
{
    // iscntrl is undefined for negative values, which a plain char above 127 can be, hence the
    // cast. An empty name passes.
    return std::none_of(name.begin(), name.end(), [](char c) { return c == '"' || std::iscntrl(static_cast<unsigned char>(c)); });
}

// Shows unsaved changes in the reported name: "A" is given as "A*" once it is modified.
std::string marked(const std::string& name, bool modified)
{
    return name + (modified ? "*" : "");
}

// The held set takes the new name and loses its modified mark before it is copied, so the stored
// copy and the held one are equal afterwards. An existing register of that name is overwritten.
// The result tells whether the name was new, not whether the save worked; the limit on the number
// of registers is checked by the callers.
template <class Settings>
bool saveInto(std::map<std::string, Settings>& registers, Settings& current, const std::string& name)
{
    current.name = name;
    current.modified = false;
    const bool added = registers.find(name) == registers.end();
    registers[name] = current;
    return added;
}
}  // namespace

void DeviceCalibratedPeristalticPumps::receiveSignal(SigBase* signal)
{
    // A BLDC call that receiveOnHost does not take falls through to the base class, like every
    // other signal.
    if (signalCast<BLDCDeviceCallSig>(signal) != nullptr && BLDCDeviceCallSig::receiveOnHost(signal))
        return;
    OpSeqDeviceGeneric::receiveSignal(signal);
}

bool DeviceCalibratedPeristalticPumps::ApplyBSSettings()
{
    // -1 means that nobody holds the sensor. Any other owner blocks the change before a single
    // parameter is passed on, so the sensor never gets half a set.
    if (bubbleSensorOwner != -1)
    {
        TRACE_STREAM(pumpsTrace(), 1, getName() << ": bubble-sensor settings access denied.");
        return false;
    }
    (void)bubble->setLEDIntensities(settings.ledNeedle, settings.ledValve);
    // The call gets a copy, so settings.control keeps its values whatever happens to the argument.
    BSCP control = settings.control;
    (void)bubble->SetControlParams(control);
    (void)bubble->setNeedleChannelParams(settings.needle);
    (void)bubble->setValveChannelParams(settings.valve);
    // The estimator is set again just when its parameters differ, so a change of the light, say,
    // leaves it alone.
    if (!(settings.noise == bubble->getNoiseEstimatorParams()))
        (void)bubble->setNoiseEstimatorParams(settings.noise);
    // Every granted apply marks the set as changed, even when the values are the same as before;
    // LoadBSSettings relies on clearing this afterwards.
    settings.modified = true;
    TRACE_STREAM(pumpsTrace(), 1, getName() << ": bubble-sensor settings applied.");
    return true;
}

bool DeviceCalibratedPeristalticPumps::ApplyBSSimSettings()
{
    // The same owner rule as in ApplyBSSettings: a denied call leaves both the simulation and the
    // modified mark as they were.
    if (bubbleSensorOwner != -1)
    {
        TRACE_STREAM(pumpsTrace(), 1, getName() << ": bubble-sensor simulation access denied.");
        return false;
    }
    (void)bubble->simulation().SetSimParams(simSettings.params);
    simSettings.modified = true;
    TRACE_STREAM(pumpsTrace(), 1, getName() << ": bubble-sensor simulation applied.");
    return true;
}

bool DeviceCalibratedPeristalticPumps::LoadBSSettings(const std::string& name)
{
    const auto found = settingsRegisters.find(name);
    if (found == settingsRegisters.end())
    {
        TRACE_STREAM(pumpsTrace(), 1, getName() << ": bubble-sensor settings '" << name << "' not found.");
        return false;
    }
    // The register replaces the held set before the apply is tried, so after a denied apply the
    // loaded values are still the held ones.
    settings = found->second;
    const bool applied = ApplyBSSettings();
    // Must follow the apply, which sets the mark: a freshly loaded set equals its register and is
    // reported without the "*".
    settings.modified = false;
    return applied;
}

bool DeviceCalibratedPeristalticPumps::SaveBSSettings(const std::string& name)
{
    return saveInto(settingsRegisters, settings, name);
}

bool DeviceCalibratedPeristalticPumps::LoadBSSimSettings(const std::string& name)
{
    const auto found = simRegisters.find(name);
    if (found == simRegisters.end())
    {
        TRACE_STREAM(pumpsTrace(), 1, getName() << ": bubble-sensor simulation '" << name << "' not found.");
        return false;
    }
    simSettings = found->second;
    simSettings.modified = false;
    return true;
}

bool DeviceCalibratedPeristalticPumps::SaveBSSimSettings(const std::string& name)
{
    return saveInto(simRegisters, simSettings, name);
}

// Keeps the value for the VOLDIST_Q answer and also writes it to the registry entry. There is no
// range check here; the VOLDIST command makes one before it calls.
void DeviceCalibratedPeristalticPumps::setSensorVolumeDistance(double value)
{
    sensorVolumeDistance = value;
    CARegUpdateJob update;
    update.Set(RegistryEntries::SAMPLER_BSVolDist_ul, CAVariant(value));
}

// Arguments and answers share the same signal: a query writes its values into the positions that
// the matching set command reads.
bool DeviceCalibratedPeristalticPumps::handleSettingsCommand(TotabSignal& signal)
{
    const int32_t token = signal.getToken();
    switch (token)
    {
    case CAL_REG:
    {
        const int32_t value = signal.getInt(0, 0);
        // Both ends are checked, as this number selects a calibration register: with N registers,
        // 0 to N - 1 are accepted.
        if (value < 0 || value >= MeteringPump::CALIBRATION_REGISTERS)
            return false;
        nextCalibrationRegister = value;
        return true;
    }
    case CAL_REG_Q:
        signal.setInt(nextCalibrationRegister, 0, 0);
        return true;
    case VPT_CAL:
    case VPT_CAL_Q:
    case VPT_NOM:
    case VPT_NOM_Q:
    {
        const int32_t pumpId = signal.getInt(0, 0);
        // The pump number becomes an index into pumps on the next step, so anything but the two
        // known pumps must be turned away first.
        if (pumpId != PUMP_PRECISION && pumpId != PUMP_HIGHFLOW)
            return false;
        MeteringPump& meteringPump = *pumps[static_cast<size_t>(pumpId)];
        if (token == VPT_NOM)
        {
            const double value = signal.getFloat(1, 0);
            // Written as a negated range so that NaN is refused as well; 30 and 1000 themselves
            // are accepted.
            if (!(value >= 30 && value <= 1000))
                return false;
            meteringPump.setNominalVolumePerTurn(value);
            return true;
        }
        if (token == VPT_NOM_Q)
        {
            signal.setFloat(static_cast<float>(meteringPump.nominalVolumePerTurn()), 1, 0);
            return true;
        }
        const int32_t index = signal.getInt(1, 0);
        if (index < 0 || index >= MeteringPump::CALIBRATION_REGISTERS)
            return false;
        const auto slot = static_cast<size_t>(index);
        if (token == VPT_CAL_Q)
        {
            signal.setFloat(static_cast<float>(meteringPump.calibrationVolumePerTurn[slot]), 2, 0);
            signal.setFloat(static_cast<float>(meteringPump.calibrationSpeed[slot]), 3, 0);
            return true;
        }
        const double volumePerTurn = signal.getFloat(2, 0);
        const double speed = signal.getFloat(3, 0);
        // Both values are checked against this pump's own limits before either is stored, so a
        // slot never pairs a new volume with an old speed.
        if (!meteringPump.link.limits.checkVolumePerTurn(volumePerTurn) || !meteringPump.link.limits.checkSpeed(speed))
            return false;
        meteringPump.calibrationVolumePerTurn[slot] = volumePerTurn;
        meteringPump.calibrationSpeed[slot] = speed;
        return true;
    }
    default:
        break;
    }
    // Works by token order in the enum: 19538 (SIM_ADD) to 19546 (SIM_Q) go to the simulation. All
    // other tokens go on to the sensor handler, whose default refuses unknown ones.
    if (token >= SIM_ADD && token <= SIM_Q)
        return handleSimulationCommand(signal);
    return handleSensorSettingsCommand(signal);
}

// Most set commands store their value first and then return the result of ApplyBSSettings, so
// false can mean a bad argument, with nothing stored, or a sensor held by another owner, with the
// value kept in settings.
bool DeviceCalibratedPeristalticPumps::handleSensorSettingsCommand(TotabSignal& signal)
{
    BSCP& control = settings.control;
    switch (signal.getToken())
    {
    case ARM:
        control.calibration = signal.getInt(1, 0) != 0;
        control.control = signal.getInt(2, 0) != 0;
        // Calibration or control implies armed, whatever the first argument says: 0, 1, 0 gives
        // armed with calibration on, and only 0, 0, 0 disarms.
        settings.armed = signal.getInt(0, 0) != 0 || control.calibration || control.control;
        return true;
    case ARM_Q:
        signal.setInt(settings.armed ? 1 : 0, 0, 0);
        signal.setInt(control.calibration ? 1 : 0, 1, 0);
        signal.setInt(control.control ? 1 : 0, 2, 0);
        return true;
    case CAL_EM:
    case CTRL_EM:
    {
        const int32_t mode = signal.getInt(0, 0);
        if (mode < -1 || mode > 1)
            return false;
        if (signal.getToken() == CTRL_EM)
            control.EventMode = mode;
        else
            control.EventMode_S1 = control.EventMode_S2 = mode;
        return ApplyBSSettings();
    }
    case CAL_EM_Q:
        // CAL_EM sets S1 and S2 to the same mode, so S1 stands for both in the answer.
        signal.setInt(control.EventMode_S1, 0, 0);
        return true;
    case CTRL_EM_Q:
        signal.setInt(control.EventMode, 0, 0);
        return true;
    case CAL_MV1:
    case CAL_MV2:
    case CTRL_MV:
    case CTRL_VD:
    {
        const double value = signal.getFloat(0, 0);
        if (!inMaskingRange(value))
            return false;
        const int32_t token = signal.getToken();
        // Selecting the field by reference lets four commands share one range check and one store.
        // CTRL_VD must remain the last case of the chain, as it is the fallback.
        double& field = token == CAL_MV1   ? control.MaskingVolume_ul_S1
                        : token == CAL_MV2 ? control.MaskingVolume_ul_S2
                        : token == CTRL_MV ? control.MaskingVolume_ul
                                           : control.EventToStopVolumeDistance_ul;
        field = value;
        // The short circuit makes CTRL_VD a plain store: its value is held without an apply, while
        // the masking volumes are applied at once.
        return token == CTRL_VD || ApplyBSSettings();
    }
    case CAL_MV1_Q:
        signal.setFloat(static_cast<float>(control.MaskingVolume_ul_S1), 0, 0);
        return true;
    case CAL_MV2_Q:
        signal.setFloat(static_cast<float>(control.MaskingVolume_ul_S2), 0, 0);
        return true;
    case CTRL_MV_Q:
        signal.setFloat(static_cast<float>(control.MaskingVolume_ul), 0, 0);
        return true;
    case CTRL_VD_Q:
        signal.setFloat(static_cast<float>(control.EventToStopVolumeDistance_ul), 0, 0);
        return true;
    case CTRL_SENS:
    {
        const int32_t value = signal.getInt(0, 0);
        if (value != 0 && value != 1)
            return false;
        control.controlSensorValve = value == 1;
        return true;
    }
    case CTRL_SENS_Q:
        signal.setInt(control.controlSensorValve ? 1 : 0, 0, 0);
        return true;
    case CHAN_PRM:
    {
        const int32_t head = signal.getInt(0, 0);
        if (head != 0 && head != 1)
            return false;
        BubbleChannelParams params;
        params.AWSS = signal.getFloat(1, 0);
        params.EDTS = signal.getFloat(2, 0);
        params.EDWL = signal.getFloat(3, 0);
        params.EI = signal.getInt(4, 0) != 0;
        // The normalised values are the ones kept, and they are written back into the signal so
        // that the sender sees what was really taken.
        params = params.normalised();
        (head == 0 ? settings.needle : settings.valve) = params;
        signal.setFloat(static_cast<float>(params.AWSS), 1, 0);
        signal.setFloat(static_cast<float>(params.EDTS), 2, 0);
        signal.setFloat(static_cast<float>(params.EDWL), 3, 0);
        signal.setInt(params.EI ? 1 : 0, 4, 0);
        return ApplyBSSettings();
    }
    case CHAN_PRM_Q:
    {
        const int32_t head = signal.getInt(0, 0);
        const bool known = head == 0 || head == 1;
        // An unknown head is answered with zeros as well as false, so the signal does not carry
        // its old contents back.
        const BubbleChannelParams params = known ? (head == 0 ? settings.needle : settings.valve) : BubbleChannelParams{0, 0, 0, false};
        signal.setFloat(static_cast<float>(params.AWSS), 1, 0);
        signal.setFloat(static_cast<float>(params.EDTS), 2, 0);
        signal.setFloat(static_cast<float>(params.EDWL), 3, 0);
        signal.setInt(params.EI ? 1 : 0, 4, 0);
        return known;
    }
    case LIGHT:
        // Intensities out of range are limited, not refused: 1.5 becomes 1 and -0.2 becomes 0.
        settings.ledNeedle = std::clamp(static_cast<double>(signal.getFloat(0, 0)), 0.0, 1.0);
        settings.ledValve = std::clamp(static_cast<double>(signal.getFloat(1, 0)), 0.0, 1.0);
        return ApplyBSSettings();
    case LIGHT_Q:
        signal.setFloat(static_cast<float>(settings.ledNeedle), 0, 0);
        signal.setFloat(static_cast<float>(settings.ledValve), 1, 0);
        return true;
    case NE:
    {
        // A window longer than a head can use is refused, and nothing is held.
        const NoiseEstimatorParams wanted{signal.getInt(0, 0), signal.getInt(1, 0), signal.getInt(2, 0),
                                          signal.getFloat(3, 0)};
        if (!wanted.withinMaxLength())
            return false;
        settings.noise = wanted.normalised();
        signal.setInt(settings.noise.WL, 0, 0);
        signal.setInt(settings.noise.AWL, 1, 0);
        signal.setInt(settings.noise.AWDL, 2, 0);
        signal.setFloat(static_cast<float>(settings.noise.IIRC), 3, 0);
        return ApplyBSSettings();
    }
    case NE_Q:
        signal.setInt(settings.noise.WL, 0, 0);
        signal.setInt(settings.noise.AWL, 1, 0);
        signal.setInt(settings.noise.AWDL, 2, 0);
        signal.setFloat(static_cast<float>(settings.noise.IIRC), 3, 0);
        return true;
    case PRMS_LOAD:
        return LoadBSSettings(signal.getStr(0, 0));
    case PRMS_SAVE:
    {
        const std::string name = signal.getStr(0, 0);
        // The limit applies to new names alone: with 64 registers stored, a 65th name is refused
        // but an existing one can still be overwritten.
        if (!acceptableName(name) ||
            (settingsRegisters.find(name) == settingsRegisters.end() && settingsRegisters.size() >= MAX_REGISTERS))
            return false;
        (void)SaveBSSettings(name);
        return true;
    }
    case PRMS_Q:
        signal.setStr(marked(settings.name, settings.modified).c_str(), 0, 0);
        signal.setStr(settings.toString().c_str(), 1, 0);
        return true;
    case VOLDIST:
    {
        const double value = signal.getFloat(0, 0);
        if (!(value >= 10 && value <= 2000))
            return false;
        setSensorVolumeDistance(value);
        control.SensorVolumeDistance_ul = value;
        return true;
    }
    case VOLDIST_Q:
        signal.setFloat(static_cast<float>(sensorVolumeDistance), 0, 0);
        return true;
    default:
        return false;
    }
}

bool DeviceCalibratedPeristalticPumps::handleSimulationCommand(TotabSignal& signal)
{
    // A reference into the held set, so each change below takes effect in simSettings directly.
    BubbleSimParams& params = simSettings.params;
    switch (signal.getToken())
    {
    case SIM_ADD:
    {
        const int32_t list = signal.getInt(0, 0);
        const SimPoint point{signal.getFloat(1, 0), signal.getFloat(2, 0)};
        // The negated comparisons also refuse NaN. A point needs a volume step of at least 0.001
        // and a level from 0 to 1.
        if ((list != 0 && list != 1) || !(point.volumeStep >= 0.001) || !(point.level >= 0 && point.level <= 1))
            return false;
        std::vector<SimPoint>& points = list == 0 ? params.P1 : params.P2;
        if (points.size() >= MAX_SIM_POINTS)
            return false;
        points.push_back(point);
        // Adding or clearing points does not go through ApplyBSSimSettings, so the mark is set by
        // hand.
        simSettings.modified = true;
        return true;
    }
    case SIM_CHAN_PRM:
    {
        const int32_t head = signal.getInt(0, 0);
        if (head != 0 && head != 1)
            return false;
        SimChannelParams channel;
        channel.O = signal.getInt(1, 0);
        channel.G = signal.getInt(2, 0);
        channel.N = signal.getInt(3, 0);
        (head == 0 ? params.CSPN : params.CSPV) = channel.normalised();
        (void)ApplyBSSimSettings();
        return true;
    }
    case SIM_CLEAR:
    {
        const int32_t list = signal.getInt(0, 0);
        if (list != 0 && list != 1)
            return false;
        (list == 0 ? params.P1 : params.P2).clear();
        simSettings.modified = true;
        return true;
    }
    case SIM_LOAD:
        return LoadBSSimSettings(signal.getStr(0, 0));
    case SIM_SAVE:
    {
        const std::string name = signal.getStr(0, 0);
        if (!acceptableName(name) || (simRegisters.find(name) == simRegisters.end() && simRegisters.size() >= MAX_REGISTERS))
            return false;
        (void)SaveBSSimSettings(name);
        return true;
    }
    case SIM_ON:
        // The simulation switch belongs to the sensor's control parameters, so it is passed on
        // with the sensor settings and saved in their registers, not in the simulation's.
        settings.control.simulationMode = signal.getInt(0, 0) != 0;
        (void)ApplyBSSettings();
        return true;
    case SIM_ON_Q:
        signal.setInt(settings.control.simulationMode ? 1 : 0, 0, 0);
        return true;
    case SIM_PRM:
    {
        const int32_t mode = signal.getInt(0, 0);
        const double level = signal.getFloat(1, 0);
        if ((mode != 0 && mode != 1) || !(level >= 0 && level <= 1))
            return false;
        // Stored once both arguments have passed, so a bad level does not leave a new mode behind.
        params.mode = mode;
        params.VSS = level;
        (void)ApplyBSSimSettings();
        return true;
    }
    case SIM_Q:
        signal.setStr(marked(simSettings.name, simSettings.modified).c_str(), 0, 0);
        signal.setStr(params.describeSimParams().c_str(), 1, 0);
        return true;
    default:
        return false;
    }
}

// Registers under the host's process id, so the device must have its host before this is called.
void DeviceCalibratedPeristalticPumps::registerLists()
{
    for (const char* keyword : LIST_KEYWORDS)
        RegisterListing(getHostPid(), keyword, false);
}

// False leaves the signal untouched for another handler. Once a keyword matches, the lines are
// added and the signal is sent back here, so the caller has nothing more to answer.
bool DeviceCalibratedPeristalticPumps::handleListSignal(ListSignal* signal)
{
    std::string keyword = signal->getKeyword();
    std::transform(keyword.begin(), keyword.end(), keyword.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (std::find(std::begin(LIST_KEYWORDS), std::end(LIST_KEYWORDS), keyword) == std::end(LIST_KEYWORDS))
        return false;
    // The first line repeats the keyword as it was asked, not in upper case.
    signal->addLine(signal->getKeyword());
    if (keyword == "~BS_SET")
    {
        for (const auto& [name, stored] : settingsRegisters)
            signal->addLine("\"" + name + "\",\"" + stored.toString() + "\"");
    }
    else if (keyword == "~BS_SIM_SET")
    {
        for (const auto& [name, stored] : simRegisters)
            signal->addLine("\"" + name + "\",\"" + stored.params.describeSimParams() + "\"");
    }
    else if (keyword == "~BS_SIM_TRC")
    {
        const BubbleSimParams& params = simSettings.params;
        for (const SimPoint& point : params.P1)
            signal->addLine("0," + DefaultFloatText(point.volumeStep) + "," + DefaultFloatText(point.level));
        // The second list is given in mode 1 alone; in mode 0 its points stay stored but are left
        // out.
        if (params.mode == 1)
            for (const SimPoint& point : params.P2)
                signal->addLine("1," + DefaultFloatText(point.volumeStep) + "," + DefaultFloatText(point.level));
    }
    else
    {
        // Reached for "~MCR" alone, as other keywords have been sorted out above. Each line is
        // pump, register, volume per turn and speed; the loop needs the two pump numbers to be
        // consecutive.
        for (int32_t pumpId = PUMP_PRECISION; pumpId <= PUMP_HIGHFLOW; ++pumpId)
        {
            const MeteringPump& meteringPump = *pumps[static_cast<size_t>(pumpId)];
            for (size_t index = 0; index < MeteringPump::CALIBRATION_REGISTERS; ++index)
                signal->addLine(std::to_string(pumpId) + "," + std::to_string(index) + "," +
                                DefaultFloatText(meteringPump.calibrationVolumePerTurn[index]) + "," +
                                DefaultFloatText(meteringPump.calibrationSpeed[index]));
        }
    }
    signal->returnToRequester();
    return true;
}
