// The debug-shell commands of the transport device: its parameter set, its state dump and the debug
// overrides of its path computation. Their work runs on the device's host process (a call signal with a
// bounded wait), never beside a job that reads the same fields; the answer line is printed by the shell.
#include "BLDCDeviceCallSig.h"
#include "DeviceTransport.h"
#include "ParameterAccess.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <algorithm>
#include <sstream>

namespace
{
constexpr double STATIC_CLEARANCE_LIMIT = 50000.0;

// Runs work on the device's host and prints the line it leaves.
int OnDevice(const BLDCDeviceCallSig::Work& work)
{
    std::string text;
    const int result = BLDCDeviceCallSig::call(DeviceTransport::instance(), work, text);
    if (!text.empty())
        TRACE_FORCE_STREAM(text);
    return result;
}

int ConfigDump(StringTokenizer&)
{
    return OnDevice([](std::string& text) {
        text = "DeviceTransport: " + DeviceTransport::instance().copyDefaultParams().dump();
        return TraceFunction::SUCCESS;
    });
}

int ConfigSet(StringTokenizer& arguments)
{
    int id = 0;
    double value = 0.0;
    if (!arguments.NextInt(id) || !arguments.NextDouble(value) || id < 0)
        return TraceFunction::PARAMETER_ERROR;
    return OnDevice([id, value](std::string& text) {
        DeviceTransport& device = DeviceTransport::instance();
        TransportDefaultParams params = device.copyDefaultParams();
        ParameterAccess request(static_cast<uint32_t>(id), true, value);
        params.access(request);
        text = request.describe();
        if (!request.found || !request.inRange)
            return TraceFunction::PARAMETER_ERROR;
        device.storeDefaultParams(params);
        return TraceFunction::SUCCESS;
    });
}

int DisableSegRedPhase(StringTokenizer& arguments)
{
    int value = 0;
    const bool set = arguments.NextInt(value);
    return OnDevice([set, value](std::string& text) {
        DeviceTransport& device = DeviceTransport::instance();
        if (set)
            device.Debug_DisableSegmentReductionPhase = value != 0 ? 1 : 0;
        text = std::string(set ? "set" : "get") + " Debug_DisableSegmentReductionPhase=" +
               std::to_string(device.Debug_DisableSegmentReductionPhase);
        return TraceFunction::SUCCESS;
    });
}

int State(StringTokenizer&)
{
    return OnDevice([](std::string& text) {
        text = DeviceTransport::instance().dumpStateText();
        return TraceFunction::SUCCESS;
    });
}

// Reads or, with an argument, sets one of the static clearance bounds, clamped to +-50000 um.
int StaticClearance(StringTokenizer& arguments, double DeviceTransport::*bound, const char* name)
{
    double value = 0.0;
    const bool set = arguments.NextDouble(value);
    return OnDevice([set, value, bound, name](std::string& text) {
        DeviceTransport& device = DeviceTransport::instance();
        if (set)
            device.*bound = std::clamp(value, -STATIC_CLEARANCE_LIMIT, STATIC_CLEARANCE_LIMIT);
        std::ostringstream line;
        line << (set ? "set " : "get ") << name << "=" << device.*bound;
        text = line.str();
        return TraceFunction::SUCCESS;
    });
}

int StaticClearanceLo(StringTokenizer& arguments)
{
    return StaticClearance(arguments, &DeviceTransport::Debug_StaticClearance_LowerBound,
                           "Debug_StaticClearance_LowerBound");
}

int StaticClearanceUp(StringTokenizer& arguments)
{
    return StaticClearance(arguments, &DeviceTransport::Debug_StaticClearance_UpperBound,
                           "Debug_StaticClearance_UpperBound");
}

TraceFunction configDumpFunction(&ConfigDump, "DeviceTransportDefaultConfigDump()");
TraceFunction configSetFunction(&ConfigSet, "DeviceTransportDefaultConfigSet(int id, Float val)");
TraceFunction disableSegRedPhaseFunction(&DisableSegRedPhase,
                                         "DeviceTransport_DisableSegRedPhase([ int disableSegRedPhase{0...1} ])");
TraceFunction stateFunction(&State, "DeviceTransport_State()");
TraceFunction staticClearanceLoFunction(&StaticClearanceLo, "DeviceTransport_StaticClearanceLo( [ double clearLo ])");
TraceFunction staticClearanceUpFunction(&StaticClearanceUp, "DeviceTransport_StaticClearanceUp( [ double clearUp ])");
}  // namespace
