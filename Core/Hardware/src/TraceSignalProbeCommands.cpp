// The debug-shell commands of the trace-signal probe: each works on the probe of the block of the
// process that runs it ("xcall" runs it in a process of the owner's block).
#include "StringTokenizer.h"
#include "TraceFunction.h"
#include "TracePointInt32.h"
#include "TraceSignalProbe.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace
{
constexpr uint32_t ALL_BITS = 0xFFFFFFFF;

// An optional integer argument: absent keeps the default; false when it is there but no integer.
bool optionalInt(const StringTokenizer& arguments, unsigned i, int& value)
{
    return i >= arguments.Count() || arguments.GetInt(i, value);
}

// A scale from a numerator and a denominator argument; a denominator of 0 is no scale.
bool scaleOf(const StringTokenizer& arguments, unsigned first, Rational& scale)
{
    int numerator = 1;
    int denominator = 1;
    if (!optionalInt(arguments, first, numerator) || !optionalInt(arguments, first + 1, denominator) ||
        denominator == 0)
        return false;
    scale = denominator < 0 ? Rational(-numerator, static_cast<uint32_t>(-static_cast<int64_t>(denominator)))
                            : Rational(numerator, static_cast<uint32_t>(denominator));
    return true;
}

// The signal number and the address text every point-making command starts with.
bool signalAndAddress(const StringTokenizer& arguments, int& signalNumber, std::string& addressText)
{
    return arguments.Count() >= 2 && arguments.GetInt(0, signalNumber) && arguments.GetString(1, addressText);
}

int fpgaPoint(const StringTokenizer& arguments, bool wide, int shift, unsigned maskIndex, const Rational& scale)
{
    int signalNumber = 0;
    std::string offsetText;
    unsigned offset = 0;
    if (!signalAndAddress(arguments, signalNumber, offsetText) || !arguments.GetUnsigned(1, offset))
        return TraceFunction::PARAMETER_ERROR;
    std::string maskText = "0xFFFFFFFF";
    unsigned mask = ALL_BITS;
    if (maskIndex < arguments.Count() && (!arguments.GetString(maskIndex, maskText) || !arguments.GetUnsigned(maskIndex, mask)))
        return TraceFunction::PARAMETER_ERROR;
    (void)TraceSignalProbe::instance()->addFpgaTracePoint(signalNumber, offset, offsetText, mask, maskText, wide, shift,
                                                          scale);
    return TraceFunction::SUCCESS;
}

int clearSignal(StringTokenizer& arguments)
{
    int signalNumber = 0;
    if (!optionalInt(arguments, 0, signalNumber))
        return TraceFunction::PARAMETER_ERROR;
    TraceSignalProbe::instance()->clear(signalNumber);
    return TraceFunction::SUCCESS;
}

int fpga(StringTokenizer& arguments)
{
    int size = 1;
    if (!optionalInt(arguments, 2, size))
        return TraceFunction::PARAMETER_ERROR;
    if (size != 1 && size != 2)
        return arguments.Count() >= 2 ? TraceFunction::SUCCESS : TraceFunction::PARAMETER_ERROR;
    return fpgaPoint(arguments, size == 2, 0, arguments.Count(), Rational(1));
}

int fpga16(StringTokenizer& arguments)
{
    int shift = 0;
    if (!optionalInt(arguments, 2, shift))
        return TraceFunction::PARAMETER_ERROR;
    return fpgaPoint(arguments, false, shift, 3, Rational(1));
}

int fpga32(StringTokenizer& arguments)
{
    Rational scale;
    if (!scaleOf(arguments, 2, scale))
        return TraceFunction::PARAMETER_ERROR;
    return fpgaPoint(arguments, true, 0, 4, scale);
}

int info(StringTokenizer&)
{
    TraceSignalProbe::instance()->traceTracePoints();
    return TraceFunction::SUCCESS;
}

// The address is read in full pointer width; it must be readable memory when the point is made, and
// a read that fails later gives 0 (the point checks every read).
int int32Pointer(StringTokenizer& arguments)
{
    int signalNumber = 0;
    std::string addressText;
    Rational scale;
    if (!signalAndAddress(arguments, signalNumber, addressText) || !scaleOf(arguments, 2, scale))
        return TraceFunction::PARAMETER_ERROR;
    errno = 0;
    char* end = nullptr;
    const unsigned long long address = std::strtoull(addressText.c_str(), &end, 0);
    int32_t probe = 0;
    const auto* variable = reinterpret_cast<const int32_t*>(static_cast<uintptr_t>(address));
    if (errno != 0 || end == addressText.c_str() || *end != '\0' || addressText[0] == '-' ||
        !TracePointInt32::readChecked(variable, probe))
        return TraceFunction::PARAMETER_ERROR;
    TraceSignalProbe* traceProbe = TraceSignalProbe::instance();
    auto* point = new TracePointInt32("Mem @" + addressText, variable, scale, "", true);
    traceProbe->addTracePoint(point);
    (void)traceProbe->assign(signalNumber, point->getIndex());
    return TraceFunction::SUCCESS;
}

int list(StringTokenizer&)
{
    TraceSignalProbe::instance()->traceConfig();
    return TraceFunction::SUCCESS;
}

int set(StringTokenizer& arguments)
{
    int signalNumber = 0;
    int index = 0;
    if (arguments.Count() < 2 || !arguments.GetInt(0, signalNumber) || !arguments.GetInt(1, index))
        return TraceFunction::PARAMETER_ERROR;
    return TraceSignalProbe::instance()->assign(signalNumber, index) ? TraceFunction::SUCCESS
                                                                     : TraceFunction::PARAMETER_ERROR;
}

// The shell finds a function by the start of its usage: "TPFpga(" comes before the two longer names.
const TraceFunction clearFunction(&clearSignal,
                                  "TPClear([int TPSigNum]) Clears setting for given TPSigNum or all if TPSigNum is not given");
const TraceFunction fpgaFunction(&fpga, "TPFpga(UInt16 TPSigNum, UInt32 addr, Int32 size = 1) addr is the offset to "
                                        "FPGABase as hex(0x...) or decimal, size 1 = Int16, 2 = Int32");
const TraceFunction fpga16Function(&fpga16, "TPFpga16Ex(UInt16 TPSigNum, UInt32 addr, Int32 shift =0, UInt16 mask = "
                                            "0xFFFF) addr is the offset to FPGABase as hex(0x...) or decimal");
const TraceFunction fpga32Function(&fpga32,
                                   "TPFpga32Ex(UInt16 TPSigNum, UInt32 addr, Int32 numerator = 1, Int32 denominator =1, "
                                   "UInt16 mask = 0xFFFF) addr is the offset to FPGABase as hex(0x...) or decimal");
const TraceFunction infoFunction(&info, "TPInfo() lists all availabel trace points");
const TraceFunction int32PointerFunction(&int32Pointer, "TPInt32Ptr(UInt16 TPSigNum, UInt32 addr, Int32 numerator = 1, "
                                                        "Int32 denominator =1) addr is the memory location in hex(0x...) "
                                                        "or decimal");
const TraceFunction listFunction(&list, "TPList() lists the current settings");
const TraceFunction setFunction(&set, "TPSet(int TPSigNum, int TPPointId) Assigns the given TPPoint to the given TPSigNum");
}  // namespace
