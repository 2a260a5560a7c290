#pragma once

#include <cstdint>
#include <string>

// Whether a node-table entry knows a node other than the one whose alive message carries aliveUniqueId:
// by the unique id of the alive messages it has (alive), or else by the type and serial of an identity
// that came before them (identified), a node's unique id being made from its type and serial. Both
// tables of the bus, the life list and the router's, free such an entry on that alive message, so that
// the new holder of the number is taken with its own identity.
bool HeldByOther(bool alive, uint32_t uniqueId, bool identified, const std::string& type, const std::string& serial,
                 uint32_t aliveUniqueId);
