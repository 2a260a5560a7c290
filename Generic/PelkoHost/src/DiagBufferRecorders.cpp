// The diagnostic buffers that the core mains and misc bases record into are the diagnosis's buffers.
#include "DiagBuffer.h"
#include "DiagRecorder.h"
#include "DiagRecorderMaker.h"
#include "ServiceSlot.h"

#include <memory>
#include <string>

namespace
{
// Owns one DiagBuffer for as long as the recorder lives; the header given to create becomes the
// buffer's line format.
class BufferRecorder final : public DiagRecorder
{
public:
    BufferRecorder(const std::string& name, const std::string& lineFormat, int storage, int lines, int timeMode,
                   int entrySize)
        : buffer(name, lineFormat, storage, lines, timeMode, entrySize)
    {
    }
    // The entry is passed as an argument to "%s", so a percent sign in it stays plain text.
    void enter(const std::string& entry) override { buffer.enter("%s", entry.c_str()); }

private:
    DiagBuffer buffer;
};

class BufferRecorderMaker final : public DiagRecorderMaker
{
public:
    std::unique_ptr<DiagRecorder> create(const std::string& name, const std::string& header, int storage, int lines,
                                         int timeMode, int entrySize) override
    {
        return std::make_unique<BufferRecorder>(name, header, storage, lines, timeMode, entrySize);
    }
};

BufferRecorderMaker recorderMaker;
// Must stay below recorderMaker: objects in one source file are initialised in the order of their
// definition.
const ServiceSlot<DiagRecorderMaker>::Registrar recorderRegistrar(recorderMaker);
}  // namespace
