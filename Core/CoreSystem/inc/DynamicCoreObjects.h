#pragma once

class DynamicCoreBaseMaker;
class DynamicCoreMainMaker;

// The makers of the dynamic core objects: DynamicCoreBase for core types 3 and 5, DynamicCoreMain for
// 4, 6, 7 and 8. A program whose libraries bring a dynamic core's equipment installs them in the slots
// ServiceSlot<DynamicCoreBaseMaker> and ServiceSlot<DynamicCoreMainMaker>.
DynamicCoreBaseMaker& dynamicCoreBaseMaker();
DynamicCoreMainMaker& dynamicCoreMainMaker();
