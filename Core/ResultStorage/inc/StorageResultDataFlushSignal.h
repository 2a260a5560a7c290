#pragma once

#include "SigBase.h"

// A result source's request to the result data process to write its partly filled data collection.
// The sender names the source. Only the thread that holds it touches it.
class StorageResultDataFlushSignal : public SigBase
{
    TYPED_OBJECT(StorageResultDataFlushSignal)

public:
    StorageResultDataFlushSignal();
};
