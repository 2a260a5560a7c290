#pragma once

#include "OpSeqActionGeneric.h"

#include <cstdint>
#include <memory>
#include <string>

class FractionCollectionHWIFSig;

// An action of the fraction-collector automation device: whoever executes it, it goes to the device's host
// and runs there. It may serve a request of the fraction collection, which it owns: the request goes back
// to its sender, with the reply set, when the action is deleted. mFCInternalID is the request's number (0
// or -1 for the device's own actions) and mClientHandle the handle under which the transport knows the
// requester. Used like every action by the thread that holds it.
class PelkoFCAutomationAction : public OpSeqActionGeneric
{
    TYPED_OBJECT(PelkoFCAutomationAction)

public:
    enum Kind : int32_t
    {
        KIND_TRANSPORT_TO_POSITION = 0,
        KIND_FRACTION_START = 1,
        KIND_FRACTION_END = 2,
        KIND_LOCK_TRAY = 3,
        KIND_TRANSPORT_ALLOCATION = 5,
    };

    PelkoFCAutomationAction();
    PelkoFCAutomationAction(int32_t kind, const char* name, int32_t internalId, int32_t clientHandle,
                            FractionCollectionHWIFSig* request);
    // Returns the request still owned to its sender.
    ~PelkoFCAutomationAction() override;

    void execute() override;
    const char* getResultText() override;
    int32_t getActionCode() override { return kind; }
    // The type name, ": ", then printParams.
    std::string describe() override;
    // "mFCInternalID=<id>, mClientHandle=<handle>"; the kinds add their fields.
    std::string printParams(const std::string& indent) override;

    const std::string& getName() const { return name; }
    FractionCollectionHWIFSig* getRequest() const { return request.get(); }

    int32_t kind = -1;
    int32_t mFCInternalID = 0;
    int32_t mClientHandle = 0;

private:
    struct ReturnRequest
    {
        void operator()(FractionCollectionHWIFSig* signal) const;
    };

    std::string name;
    std::unique_ptr<FractionCollectionHWIFSig, ReturnRequest> request;
};
