#include "DiagCollection.h"

#include "DiagBufSignal.h"
#include "DiagBufferRegistration.h"
#include "DiagKinds.h"
#include "DiagPidTable.h"

namespace
{
// Without a diagnosis process: nothing, then or later.
class DiagCollectionNull final : public DiagCollectionBase
{
public:
    void enter(DiagCollectionItems) override {}
    void setHeader(const std::string&) override {}
    void clear() override {}
    void setReceiver(int32_t) override {}
};

// Each call one signal to the receiver, the block's diagnosis process unless set otherwise.
class DiagCollectionSender final : public DiagCollectionBase
{
public:
    DiagCollectionSender(const std::string& name, const std::string& format, int32_t kind, int32_t lines,
                         int32_t timeMode, uint16_t entrySize, const std::string& tagName)
        : name(name), format(format),
          receiver(registerDiagBuffer(name, format, kind, lines, timeMode, entrySize, tagName))
    {
    }

    void enter(DiagCollectionItems items) override
    {
        (new BufferCollectionSignal(name, std::move(items)))->stampAndSend(receiver);
    }
    void setHeader(const std::string& text) override { (new BufferHeaderSignal(name, text))->stampAndSend(receiver); }
    void clear() override { (new BufferClearSignal(name))->stampAndSend(receiver); }
    void setReceiver(int32_t pid) override { receiver = pid; }

private:
    std::string name;
    std::string format;
    int32_t receiver;
};
}  // namespace

DiagCollection::DiagCollection(const std::string& name, int32_t kind, int32_t lines, uint16_t entrySize,
                               const std::string& tagName)
{
    if (DiagPidTable::getDiagPid() == -1)
        implementation = std::make_unique<DiagCollectionNull>();
    else
        implementation = std::make_unique<DiagCollectionSender>(name, "%s", kind, lines, DIAG_TS_NONE, entrySize, tagName);
}

DiagCollection::~DiagCollection() = default;
