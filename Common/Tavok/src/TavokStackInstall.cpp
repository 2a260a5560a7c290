// The protocol stack's one plug into the static core: its maker fills the stack's slot before main
// runs, so the static core makes the stack in its first init phase.
#include "ProtocolStackMaker.h"
#include "ServiceSlot.h"
#include "TavokStack.h"

namespace
{
class TavokStackMaker : public ProtocolStackMaker
{
public:
    std::unique_ptr<ProtocolStack> create() override { return std::make_unique<TavokStack>(); }
};

TavokStackMaker tavokStackMaker;
const ServiceSlot<ProtocolStackMaker>::Registrar tavokStackRegistrar(tavokStackMaker);
} // namespace
