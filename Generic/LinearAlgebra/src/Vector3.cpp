#include "Vector3.h"

#include "DefaultFloatText.h"

std::string Vector3::ToString() const
{
    return "(X=" + DefaultFloatText(X) + ", Y=" + DefaultFloatText(Y) + ", Z=" + DefaultFloatText(Z) + ")";
}
