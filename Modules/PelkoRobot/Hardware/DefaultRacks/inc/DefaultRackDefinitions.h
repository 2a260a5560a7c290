#pragma once

#include <string>
#include <vector>

// One rack definition of the volume "default": its name, its type and its JSON text.
struct DefaultRackDefinition
{
    std::string name;
    std::string typeName;
    std::string text;
};

// The definitions in the order they are sent; made on first use by any thread and kept until exit.
const std::vector<DefaultRackDefinition>& DefaultRackDefinitions();

// Sends the three rack type registrations and then every definition to the object-definition device of
// the calling process's block, each signal handed over and forgotten. Called on a process's thread.
void buildDefaultRackDefinitions();
