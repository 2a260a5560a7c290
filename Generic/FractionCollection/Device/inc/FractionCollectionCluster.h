#pragma once

#include <cstdint>
#include <string>

// The collector cluster as a fraction-collection device sees it: this collector alone, unclustered and
// active, until members join. Used on the thread of its device's process.
class FractionCollectionCluster
{
public:
    // How an inactive member lets the flow pass: 0 as it asks, 1 never through an inactive member.
    int32_t getTopology() const { return topology; }
    // The cluster state for the shell.
    std::string toString() const;

private:
    int32_t topology = 0;
};
