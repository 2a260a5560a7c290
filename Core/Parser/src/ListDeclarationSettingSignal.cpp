#include "ListDeclarationSettingSignal.h"

#include "ListDeclaration.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(ListDeclarationSettingSignal, SigBase, SignalType::KIND_SIGNAL, "ListDeclarationSettingSignal")

ListDeclarationSettingSignal::ListDeclarationSettingSignal(ListDeclaration* declaration) : declaration(declaration) {}

ListDeclarationSettingSignal::~ListDeclarationSettingSignal()
{
    delete declaration;
}

ListDeclaration* ListDeclarationSettingSignal::takeDeclaration()
{
    ListDeclaration* taken = declaration;
    declaration = nullptr;
    return taken;
}
