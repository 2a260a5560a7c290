#include "UserAccessGrid.h"

namespace
{
constexpr char CONTAINER_LETTERS[] = {'F', 'M', 'B'};
}  // namespace

UserAccessGrid::UserAccessGrid(int32_t drawer, int32_t container)
    : drawer(drawer), container(container),
      name("D" + std::to_string(drawer) + CONTAINER_LETTERS[container - 1]), assignmentStamp(ChangeId::fresh()),
      stamp(ChangeId::fresh()), calibStamp(ChangeId::fresh())
{
}

std::string UserAccessGrid::toString() const
{
    std::string text = "User-acces-grid '" + name + "',";
    if (associated)
        text += "associated (HWPI=" + std::to_string(HWPI) + ", location=" + std::to_string(locationIndex) + ")," +
                (loadingLocation ? "loading location" : "built-in-grid");
    else
        text += "NOT ASSOCIATED TO HW";
    return text + ",S=" + stamp.toString() + ",SC=" + calibStamp.toString();
}
