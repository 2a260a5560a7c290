#pragma once

#include "SigBase.h"

class ListDeclaration;

// Carries one listing declaration of a producer to the list command unit process of its block. Sent
// within one program only. Owned by one process at a time.
class ListDeclarationSettingSignal : public SigBase
{
    TYPED_OBJECT(ListDeclarationSettingSignal)

public:
    // The signal takes the declaration.
    explicit ListDeclarationSettingSignal(ListDeclaration* declaration);
    // Deletes a declaration still held.
    ~ListDeclarationSettingSignal() override;

    // Hands the declaration to the caller; the signal keeps none.
    ListDeclaration* takeDeclaration();

private:
    ListDeclaration* declaration;
};
