#include "DiagBuffer.h"

#include "DiagBufSignal.h"
#include "DiagBufferRegistration.h"
#include "DiagPidTable.h"

namespace
{
// Without a diagnosis process: nothing, then or later.
class DiagBufferNull final : public DiagBufferBase
{
public:
    void enter(const char*, va_list) override {}
    void enterArray32(const int32_t*, uint32_t) override {}
    void enterArray64(const int64_t*, uint32_t) override {}
    void clear() override {}
    void setAxis(const void*, int32_t) override {}
    void setHeader(const std::string&) override {}
    void setReceiver(int32_t) override {}
};

// Registers the buffer; then each call one signal to the receiver, the block's diagnosis process unless
// set otherwise.
class DiagBufferSender final : public DiagBufferBase
{
public:
    DiagBufferSender(const std::string& name, const std::string& format, int32_t kind, int32_t lines,
                     int32_t timeMode, int32_t entrySize, const std::string& tagName)
        : name(name), format(format),
          receiver(registerDiagBuffer(name, format, kind, lines, timeMode, entrySize, tagName))
    {
    }

    void enter(const char* given, va_list arguments) override
    {
        auto* signal = new BufferEnterSignal(name);
        signal->setText(given != nullptr ? given : format.c_str(), arguments);
        signal->stampAndSend(receiver);
    }
    void enterArray32(const int32_t* values, uint32_t count) override
    {
        (new BufferArraySignal(name, values, count))->stampAndSend(receiver);
    }
    void enterArray64(const int64_t* values, uint32_t count) override
    {
        (new BufferArraySignal(name, values, count))->stampAndSend(receiver);
    }
    void clear() override { (new BufferClearSignal(name))->stampAndSend(receiver); }
    void setAxis(const void* data, int32_t length) override
    {
        (new BufferAxisSignal(name, data, length))->stampAndSend(receiver);
    }
    void setHeader(const std::string& text) override { (new BufferHeaderSignal(name, text))->stampAndSend(receiver); }
    void setReceiver(int32_t pid) override { receiver = pid; }

private:
    std::string name;
    std::string format;
    int32_t receiver;
};
}  // namespace

DiagBuffer::DiagBuffer(const std::string& name, const std::string& format, int32_t kind, int32_t lines,
                       int32_t timeMode, int32_t entrySize, const std::string& tagName)
    : name(name)
{
    if (DiagPidTable::getDiagPid() == -1)
        implementation = std::make_unique<DiagBufferNull>();
    else
        implementation = std::make_unique<DiagBufferSender>(name, format, kind, lines, timeMode, entrySize, tagName);
}

DiagBuffer::~DiagBuffer() = default;

void DiagBuffer::enter(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    implementation->enter(format, arguments);
    va_end(arguments);
}

void DiagBuffer::enterString(const std::string& text)
{
    enter("%s", text.c_str());
}
