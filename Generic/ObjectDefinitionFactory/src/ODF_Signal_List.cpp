#include "ODF_Signal_List.h"

#include "ListSignal.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODF_Signal_List, ODF_Action, SignalType::KIND_SIGNAL, "ODF_Signal_List")

ODF_Signal_List::ODF_Signal_List(int32_t listKind, const std::string& arguments)
    : ODF_Action(CODE_LIST, true), listKind(listKind), arguments(arguments)
{
}

ODF_Signal_List::~ODF_Signal_List()
{
    if (request != nullptr)
        request->returnToRequester();
}

ListSignal* ODF_Signal_List::takeRequest()
{
    ListSignal* taken = request;
    request = nullptr;
    return taken;
}
