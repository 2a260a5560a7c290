#pragma once

#include <cstdint>
#include <map>

// The command jobs that a robot device keeps, started and not yet ended, counted per client (the
// command unit that sent the command). A client that sends moves as fast as they are answered would
// otherwise queue jobs without bound: a client may keep JOBS_PER_CLIENT of them, and the device refuses
// further commands as busy until one ends. Used on the device's host process.
class ClientJobCount
{
public:
    static constexpr uint32_t JOBS_PER_CLIENT = 4;

    // Whether the client may start another job.
    bool mayStart(int32_t client) const;
    // The job (its locked action, by address only) has been started for the client.
    void started(const void* job, int32_t client);
    // The job has come back; false when it is none of the counted ones.
    bool ended(const void* job);
    bool none() const { return clients.empty(); }

private:
    std::map<const void*, int32_t> clients;
    std::map<int32_t, uint32_t> jobs;
};
