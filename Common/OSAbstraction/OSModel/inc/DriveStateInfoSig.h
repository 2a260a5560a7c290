#pragma once

#include "SigBase.h"

// The signal class of drive-state reports. Its type record is registered at program start; the class
// is known by its type test only. Only the thread that holds it touches it: its maker until it is sent,
// then its receiver.
class DriveStateInfoSig : public SigBase {
    TYPED_OBJECT(DriveStateInfoSig)

public:
    DriveStateInfoSig();
};
