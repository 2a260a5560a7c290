/*
 * Registers four signal types with the typed-object system, each with a factory for an empty
 * instance, and defines their constructors, which just store their arguments.
 */
#include "QTNSignals.h"

#include "SignalType.h"

namespace
{
// Its address serves as the factory in the definitions below, so a signal type listed there needs
// a constructor without arguments.
template <class T>
TypedObject* make()
{
    return new T();
}
}  // namespace

const char* const QTN_MODULE_P5102K = "P5102K";

TYPED_OBJECT_DEFINE(QTNInterruptSignal, SigBase, SignalType::KIND_SIGNAL, "QTNInterruptSignal",
                    &make<QTNInterruptSignal>)
TYPED_OBJECT_DEFINE(QTNHardwareSignal, SigBase, SignalType::KIND_SIGNAL, "QTNHardwareSignal",
                    &make<QTNHardwareSignal>)
TYPED_OBJECT_DEFINE(QTNInstructionSignal, SigBase, SignalType::KIND_SIGNAL, "QTNInstructionSignal",
                    &make<QTNInstructionSignal>)
TYPED_OBJECT_DEFINE(QTNSkipCanSignal, SigBase, SignalType::KIND_SIGNAL, "QTNSkipCanSignal",
                    &make<QTNSkipCanSignal>)

QTNInterruptSignal::QTNInterruptSignal(uint16_t word) : word(word) {}
QTNInterruptSignal::~QTNInterruptSignal() = default;

QTNHardwareSignal::QTNHardwareSignal(uint16_t mask, int32_t level) : mask(mask), level(level) {}
QTNHardwareSignal::~QTNHardwareSignal() = default;

// The form decides how the value is read: QTNProcess passes a pulse length with PULSE and a line
// level with LEVEL.
QTNInstructionSignal::QTNInstructionSignal(Form form, int32_t value) : form(form), value(value) {}
QTNInstructionSignal::~QTNInstructionSignal() = default;

QTNSkipCanSignal::QTNSkipCanSignal(int32_t code, bool flag) : code(code), flag(flag) {}
QTNSkipCanSignal::~QTNSkipCanSignal() = default;
