/*
 * Builds the parameter record of a drive by storing each argument as given.
 */
#include "DriveParams.h"

// No range is checked here; the limits are applied where ODFObject_PelkoDriveBase reads the JSON.
// Many neighbouring arguments share a type, so swapped values compile silently.
DriveParams::DriveParams(int32_t geartype_, double gearratio_, int32_t turnsense_, double refblocksetval_,
                         double scndblocksetval_, double pathchecktolerance_, int32_t currentopma_,
                         int32_t currentinitma_, double speedopappunits_, double speedinitappunits_,
                         double accelopappunits_, double idxsrchvltgfact_)
    : geartype(geartype_), gearratio(gearratio_), turnsense(turnsense_), refblocksetval(refblocksetval_),
      scndblocksetval(scndblocksetval_), pathchecktolerance(pathchecktolerance_), currentopma(currentopma_),
      currentinitma(currentinitma_), speedopappunits(speedopappunits_), speedinitappunits(speedinitappunits_),
      accelopappunits(accelopappunits_), idxsrchvltgfact(idxsrchvltgfact_)
{
}
