#pragma once

// Where the trace server keeps its configuration between runs. The file part installs the store
// (TraceConfigFile) before main; while none is installed nothing is kept and nothing is loaded. Any
// thread may call it.
class TraceConfigStore
{
public:
    // The occasions of a load; they differ in how the stored settings are merged.
    enum Occasion
    {
        AT_SERVER_START,  // settings replaced; masks for the starting block
        AT_BLOCK_REGISTRATION,  // prefix flags OR-ed, interrupt warning AND-ed; masks for that block
        AT_RESTORE_COMMAND,  // settings replaced; masks for the calling block
    };

    // Makes the store ready before the server's first load.
    virtual void prepare() = 0;
    virtual void store() = 0;
    virtual void load(Occasion occasion) = 0;
    virtual void remove() = 0;

    static void Install(TraceConfigStore* store);

    // The calls of the trace server, passed to the installed store.
    static void Prepare();
    static void Store();
    static void Load(Occasion occasion);
    static void Remove();

protected:
    ~TraceConfigStore() = default;
};
