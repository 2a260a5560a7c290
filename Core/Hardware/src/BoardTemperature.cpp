/*
 * Keeps the functions that deliver the board temperature and calls the one that fits the caller.
 * The type in the core configuration decides on each call whether the single local source or the
 * source of the calling block counts. One mutex guards both, and sources are registered before
 * they are asked for.
 */
#include "BoardTemperature.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "CoreConfiguration.h"
#include "Mutex.h"
#include "OSUtilProcessInfo.h"

namespace
{
struct Sources
{
    Mutex lock;
    BoardTemperature::Source local GUARDED_BY(lock) = nullptr;
    BlockMap<BoardTemperature::Source> byBlock GUARDED_BY(lock);
};

Sources& sources()
{
    static Sources all;
    return all;
}

enum class Kind
{
    Local,
    Host,
    Other
};

Kind currentKind()
{
    // Without a configuration the type counts as 0, which ends in the default case and panics like
    // any other unlisted type.
    switch (CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetType() : 0)
    {
    case 2:
    case 4:
        return Kind::Local;
    case 6:
    case 7:
    case 8:
        return Kind::Host;
    default:
        PANIC("unexpected type");
        return Kind::Other;
    }
}

double valueOf(BoardTemperature::Source source)
{
    return source != nullptr ? source() : BoardTemperature::NO_VALUE;
}
}  // namespace

void BoardTemperature::registerSource(Source source)
{
    const Kind kind = currentKind();
    Sources& all = sources();
    MutexLock guard(all.lock);
    if (kind == Kind::Local)
    {
        // Both panics report the mistake, yet the new source is still stored below and replaces
        // the former one.
        if (source == nullptr)
            PANIC("local module without board temperature not allowed");
        else if (all.local != nullptr)
            PANIC("2nd registration");
        all.local = source;
    }
    else if (kind == Kind::Host)
    {
        // A null source is accepted here: it records a block that has no temperature, so
        // hasTemperature() answers false without a panic and getTemperature() gives NO_VALUE.
        all.byBlock.Insert(OSUtil::GetCurrentBlock(), source);
    }
}

double BoardTemperature::getTemperature()
{
    const Kind kind = currentKind();
    Source source = nullptr;
    {
        Sources& all = sources();
        MutexLock guard(all.lock);
        if (kind == Kind::Local)
            source = all.local;
        else if (kind == Kind::Host)
            source = all.byBlock.Get(OSUtil::GetCurrentBlock());
    }
    // The source is called after the lock is released, so a slow source, or one that calls back
    // into this class, does not block on it.
    return valueOf(source);
}

bool BoardTemperature::hasTemperature()
{
    const Kind kind = currentKind();
    Sources& all = sources();
    MutexLock guard(all.lock);
    if (kind == Kind::Local)
    {
        if (all.local == nullptr)
            PANIC("no local board temperature registered");
        return true;
    }
    if (kind == Kind::Other)
        return false;
    if (!all.byBlock.Contains(OSUtil::GetCurrentBlock()))
    {
        PANIC("block not registered");
        return false;
    }
    return all.byBlock.Get(OSUtil::GetCurrentBlock()) != nullptr;
}

void BoardTemperature::deregisterSource()
{
    // Tests the type directly instead of through currentKind(), which would panic for types
    // outside its list. A local source stays registered.
    const int32_t type = CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetType() : 0;
    if (type < 6 || type > 8)
        return;
    Sources& all = sources();
    MutexLock guard(all.lock);
    if (all.byBlock.Contains(OSUtil::GetCurrentBlock()))
        all.byBlock.Remove(OSUtil::GetCurrentBlock());
}
