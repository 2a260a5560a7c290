#include "FractionCollectionCluster.h"

std::string FractionCollectionCluster::toString() const
{
    return {};
}
