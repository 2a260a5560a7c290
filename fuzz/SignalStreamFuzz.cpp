// Feeds arbitrary bytes to the signal stream reader as a stream from another module: it must refuse or
// accept without reading outside the bytes, leaking or crashing, and whatever it accepts must write and
// read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SigBase.h"
#include "SignalCodec.h"

namespace {

std::vector<uint8_t> streamOf(SigBase& signal)
{
    std::vector<uint8_t> bytes(SignalCodec::measure(signal));
    if (!SignalCodec::write(signal, bytes.data(), static_cast<uint32_t>(bytes.size()))) {
        std::abort();
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFF) {
        return 0;
    }
    // A copy of exactly the input, so that any read past it is seen.
    std::vector<uint8_t> input(data, data + size);
    std::string error;
    SigBase* signal = SignalCodec::read(input.data(), static_cast<uint32_t>(input.size()),
                                        SignalCodec::Origin::Outside, &error);
    if (signal == nullptr) {
        if (error.empty()) {
            std::abort();
        }
        return 0;
    }
    const std::vector<uint8_t> written = streamOf(*signal);
    SigBase* again = SignalCodec::read(written.data(), static_cast<uint32_t>(written.size()),
                                       SignalCodec::Origin::Program, &error);
    if (again == nullptr || streamOf(*again) != written) {
        std::abort();
    }
    again->free();
    signal->free();
    return 0;
}
