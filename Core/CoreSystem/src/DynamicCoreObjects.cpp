/*
 * Supplies the makers that construct DynamicCoreBase and DynamicCoreMain objects behind the
 * abstract maker interfaces. Code that holds only a maker reference can thus build a core without
 * including its class.
 */
#include "DynamicCoreObjects.h"

#include "DynamicCoreBase.h"
#include "DynamicCoreBaseMaker.h"
#include "DynamicCoreMain.h"
#include "DynamicCoreMainMaker.h"

namespace
{
class BaseMaker final : public DynamicCoreBaseMaker
{
public:
    CoreBase* create(const std::string& coreName, int32_t coreType, const std::string& model,
                     const char* serial) override
    {
        // Each call makes a new object and keeps no pointer to it.
        return new DynamicCoreBase(coreName, coreType, model, serial);
    }
};

class MainMaker final : public DynamicCoreMainMaker
{
public:
    CoreBase* create(const std::string& coreName, int32_t coreType, const std::string& model,
                     const char* serial) override
    {
        return new DynamicCoreMain(coreName, coreType, model, serial);
    }
};

// One maker of each kind serves the program, so repeated accessor calls return the same object.
BaseMaker baseMaker;
MainMaker mainMaker;
}  // namespace

DynamicCoreBaseMaker& dynamicCoreBaseMaker()
{
    return baseMaker;
}

DynamicCoreMainMaker& dynamicCoreMainMaker()
{
    return mainMaker;
}
