#pragma once

#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "ReStoStorageMessage.h"
#include "RingBufferStructuring.h"
#include "RingBufferStructuringFinder.h"
#include "SigPlain.h"

#include <cstdint>
#include <memory>
#include <vector>

// The ring-buffer layout of the result data process on the PC: blocks 1 to 1023 of a 1024-block medium.
inline std::unique_ptr<RingBufferStructuring> PcStructuring()
{
    RingBufferStructuringFinder finder;
    return finder.FindBestPossibleRingBufferStructuring(1, 1023, 20, 100, 10, 12, 48, 1024, {4, 8, 10, 16, 32, 50, 64});
}

// The next storage message of the calling process, waiting at most timeoutMs; null when none came.
inline SigPlain* ReceiveStorageMessage(int32_t timeoutMs)
{
    const int plainOnly[] = {1, static_cast<int>(OSUtil::PLAIN_CLASS_WORD)};
    return signalCast<SigPlain>(OSUtil::Receive(plainOnly, timeoutMs));
}

// The first words of a storage message.
inline std::vector<uint32_t> Words(const SigPlain& message, unsigned count)
{
    std::vector<uint32_t> words(count, 0xDEADBEEF);
    for (unsigned index = 0; index < count; ++index)
        ReStoStorageMessage::GetWord(message, index, words[index]);
    return words;
}
