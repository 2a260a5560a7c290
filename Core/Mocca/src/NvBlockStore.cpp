/*
 * Keeps one atomic, non-owning pointer to the installed store; it is null until install() is
 * called.
 */
#include "NvBlockStore.h"

#include <atomic>

namespace
{
std::atomic<NvBlockStore*> installedStore{nullptr};
}

NvBlockStore::~NvBlockStore() = default;

void NvBlockStore::install(NvBlockStore* store)
{
    installedStore = store;
}

NvBlockStore* NvBlockStore::installed()
{
    return installedStore;
}
