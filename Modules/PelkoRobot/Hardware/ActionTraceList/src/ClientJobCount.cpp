#include "ClientJobCount.h"

bool ClientJobCount::mayStart(int32_t client) const
{
    const auto found = jobs.find(client);
    return found == jobs.end() || found->second < JOBS_PER_CLIENT;
}

void ClientJobCount::started(const void* job, int32_t client)
{
    clients[job] = client;
    ++jobs[client];
}

bool ClientJobCount::ended(const void* job)
{
    const auto found = clients.find(job);
    if (found == clients.end())
        return false;
    const auto count = jobs.find(found->second);
    if (--count->second == 0)
        jobs.erase(count);
    clients.erase(found);
    return true;
}
