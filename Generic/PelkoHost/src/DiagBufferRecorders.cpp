// The diagnostic buffers that the core mains and misc bases record into are the diagnosis's buffers.
#include "DiagBuffer.h"
#include "DiagRecorder.h"
#include "DiagRecorderMaker.h"
#include "ServiceSlot.h"

#include <algorithm>
#include <memory>
#include <string>

namespace
{
class BufferRecorder final : public DiagRecorder
{
public:
    BufferRecorder(const std::string& name, const std::string& lineFormat, int storage, int entries, int further1,
                   int further2)
        : buffer(name, lineFormat, storage, static_cast<size_t>(std::max(entries, 0)), further1, further2)
    {
    }
    void enter(const std::string& entry) override { buffer.enter("%s", entry.c_str()); }

private:
    DiagBuffer buffer;
};

class BufferRecorderMaker final : public DiagRecorderMaker
{
public:
    std::unique_ptr<DiagRecorder> create(const std::string& name, const std::string& header, int storage, int entries,
                                         int further1, int further2) override
    {
        return std::make_unique<BufferRecorder>(name, header, storage, entries, further1, further2);
    }
};

BufferRecorderMaker recorderMaker;
const ServiceSlot<DiagRecorderMaker>::Registrar recorderRegistrar(recorderMaker);
}  // namespace
