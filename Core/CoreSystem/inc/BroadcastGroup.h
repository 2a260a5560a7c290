#pragma once

#include <cstdint>
#include <map>

// One numbered group of the Broadcast process: its members and the begin/end/done cycle that runs
// through them. Group 1 (the abort group) uses the abort signals, every other group the broadcast
// signals. A cycle hands every member a begin and an end signal; when every end has come back (or its
// member has left) every member gets a done signal. Used only on the Broadcast process's thread.
class BroadcastGroup
{
public:
    static constexpr int32_t ABORT_GROUP = 1;

    explicit BroadcastGroup(int32_t id);

    // Adds the member (or resets an existing one to no outstanding ends).
    void Register(int32_t pid, bool fast);
    // Removes the member; its outstanding ends no longer count.
    void Deregister(int32_t pid);
    // Sends every member a begin and an end signal carrying reason and requester.
    void Distribute(uint32_t reason, int32_t requester);
    // An end signal came back from pid.
    void CollectEnd(int32_t pid);

private:
    struct Member
    {
        int32_t pending;  // end signals sent and not yet returned
        bool fast;        // begin signals go as fast signals
    };

    // Active, and no member has an end outstanding.
    bool isComplete() const;
    // Sends the done signals when the cycle is complete.
    void finishWhenComplete();
    // "Abort" for the abort group, "Broadcast" for the others.
    const char* kind() const;

    int32_t id;
    std::map<int32_t, Member> members;
    bool active;
};
