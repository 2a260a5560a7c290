#include "Thread.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "Event.h"

namespace
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t SANITIZER_STACK_SIZE = 1024 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr size_t SANITIZER_STACK_SIZE = 1024 * 1024;
#else
constexpr size_t SANITIZER_STACK_SIZE = 0;
#endif
#else
constexpr size_t SANITIZER_STACK_SIZE = 0;
#endif

enum class GateState { Closed, Run, DoNotRun };
}  // namespace

// What the thread and its Thread object share: the gate, the thread's id, a priority asked for before
// the thread knew its id, and the end flag. The thread keeps it alive until it has ended, so the Thread
// object can go at any time.
struct Thread::Control
{
    Thread::Function function = nullptr;
    void* argument = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    GateState gate = GateState::Closed;
    long threadId = 0;
    bool idKnown = false;
    std::optional<ThreadPriority> pendingPriority;
    // Empty: the thread keeps its creator's name.
    std::string name;
    Event ended{Event::Reset::Manual, false};
};

Thread::Thread(Function function, void* argument, size_t requestedStackSize, const char* name)
    : control(std::make_shared<Control>()), stackSize(requestedStackSize)
{
    control->function = function;
    control->argument = argument;
    if (name != nullptr)
        control->name.assign(name, strnlen(name, MAX_NAME_LENGTH));

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    size_t actualStack = std::max({requestedStackSize, MINIMUM_STACK_SIZE, SANITIZER_STACK_SIZE});
    pthread_attr_setstacksize(&attributes, actualStack);

    auto* threadControl = new std::shared_ptr<Control>(control);
    pthread_t handle;
    if (pthread_create(&handle, &attributes, &Thread::Start, threadControl) != 0)
    {
        delete threadControl;
        control.reset();
    }
    pthread_attr_destroy(&attributes);
}

Thread::~Thread() = default;

void* Thread::Start(void* argument)
{
    std::shared_ptr<Control> control = std::move(*static_cast<std::shared_ptr<Control>*>(argument));
    delete static_cast<std::shared_ptr<Control>*>(argument);

    // Named by the thread itself, before anyone learns its id: a listing that finds the thread finds
    // its name.
    if (!control->name.empty())
        (void)pthread_setname_np(pthread_self(), control->name.c_str());
    GateState gate;
    {
        std::unique_lock<std::mutex> lock(control->mutex);
        // The thread reports its kernel id, and takes a priority asked for until then, before it waits
        // at the gate; its creator goes on meanwhile.
        control->threadId = static_cast<long>(syscall(SYS_gettid));
        control->idKnown = true;
        if (control->pendingPriority)
            ApplyThreadPriority(control->threadId, *control->pendingPriority);
        control->changed.notify_all();
        control->changed.wait(lock, [&] { return control->gate != GateState::Closed; });
        gate = control->gate;
    }
    if (gate == GateState::Run)
        control->function(control->argument);
    control->ended.Set();
    return nullptr;
}

bool Thread::IsValid() const
{
    return control != nullptr;
}

void Thread::Resume()
{
    if (!control)
        return;
    std::lock_guard<std::mutex> lock(control->mutex);
    if (control->gate == GateState::Closed)
        control->gate = GateState::Run;
    control->changed.notify_all();
}

void Thread::Cancel()
{
    if (!control)
        return;
    std::lock_guard<std::mutex> lock(control->mutex);
    if (control->gate == GateState::Closed)
        control->gate = GateState::DoNotRun;
    control->changed.notify_all();
}

bool Thread::Wait(uint32_t timeoutMs) const
{
    if (!control)
        return true;
    return control->ended.Wait(timeoutMs == WAIT_INFINITE ? -1 : static_cast<int32_t>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF)));
}

long Thread::GetThreadId() const
{
    if (!control)
        return 0;
    std::unique_lock<std::mutex> lock(control->mutex);
    control->changed.wait(lock, [this] { return control->idKnown; });
    return control->threadId;
}

size_t Thread::GetStackSize() const
{
    return stackSize;
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (!control)
        return;
    std::lock_guard<std::mutex> lock(control->mutex);
    if (control->idKnown)
        ApplyThreadPriority(control->threadId, priority);
    else
        control->pendingPriority = priority;
}

long Thread::CurrentThreadId()
{
    return static_cast<long>(syscall(SYS_gettid));
}
