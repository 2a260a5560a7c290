#include "Cosy.h"

#include "CosyEndSignal.h"
#include "CosyManager.h"
#include "StartInternalSignal.h"
#include "StopInternalSignal.h"

void Cosy::startList(const std::string& selector, int32_t endSync, CosyEndSignal* finishSignal, int32_t analysisStamp)
{
    auto* request = new StartInternalSignal(selector, endSync, analysisStamp);
    if (finishSignal != nullptr)
        request->InsertSignal(finishSignal);
    request->Send(getManagerPid());  // pid 0 frees it with its notification
}

void Cosy::stopList(const std::string& selector)
{
    (new StopInternalSignal(selector))->Send(getManagerPid());
}

int32_t Cosy::getManagerPid()
{
    return CosyManager::managerPidOfBlock();
}
