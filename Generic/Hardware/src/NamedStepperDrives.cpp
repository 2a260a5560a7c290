#include "NamedStepperDrives.h"

NamedStepperDrives::NamedStepperDrives(std::initializer_list<const char*> driveNames)
{
    for (const char* name : driveNames)
    {
        if (count == MAX_DRIVES)
            break;
        names[count++] = name;
    }
}
