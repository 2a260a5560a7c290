#include "TraceConfigStore.h"

#include <atomic>

namespace
{
// Constant-initialised, so that the file part's registrar may install the store from any file.
constinit std::atomic<TraceConfigStore*> installed{nullptr};
}  // namespace

void TraceConfigStore::Install(TraceConfigStore* store)
{
    installed.store(store);
}

void TraceConfigStore::Prepare()
{
    if (TraceConfigStore* store = installed.load())
        store->prepare();
}

void TraceConfigStore::Store()
{
    if (TraceConfigStore* store = installed.load())
        store->store();
}

void TraceConfigStore::Load(Occasion occasion)
{
    if (TraceConfigStore* store = installed.load())
        store->load(occasion);
}

void TraceConfigStore::Remove()
{
    if (TraceConfigStore* store = installed.load())
        store->remove();
}
