#pragma once

#include <cstdint>

#include "StmDefinitions.h"

// Turns the tables of the system definition into the event controller's registrations and sends each
// to the controller, in the order of the calls. Filters go to the controller of the calling block, which
// is the same controller in the core that defines its machines.
class SystemStmSender
{
public:
    explicit SystemStmSender(int32_t eventControllerPid) : pid(eventControllerPid) {}

    void machine(const SystemStm::MachineDef& definition) const;
    void machines(const SystemStm::Machines& definitions) const;
    void rules(const SystemStm::Rules& definitions) const;
    void token(const SystemStm::TokenDef& definition) const;
    void tokens(const SystemStm::Tokens& definitions) const;
    void query(const SystemStm::QueryDef& definition) const;
    void notReadySet(const SystemStm::NotReadySetDef& definition) const;
    void filters(const std::vector<SystemStm::FilterDef>& definitions) const;

private:
    int32_t pid;
};
