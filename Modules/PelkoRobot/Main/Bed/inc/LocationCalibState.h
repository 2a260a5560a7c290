#pragma once

#include "CQL.h"
#include "ChangeId.h"

#include <string>

// How far one payload location is calibrated: the levels it needs, the levels it has, whether it may be
// offered for use, and the id of the last change. A plain value.
struct LocationCalibState
{
    // "CTR=(<required>),CTC=(<current>),IPA=<0|1>,SC=<stamp>".
    std::string toString() const;

    CQL required;
    CQL current;
    bool accessible = false;
    ChangeId stamp;
};
