#pragma once

#include <atomic>

// One install slot per service interface. The services of the higher subsystems (the bus main, the
// FPGA, the diagnosis, the core objects and so on) are built on top of this library; the library that
// provides one fills its slot from a static registrar in its own source, and the code here asks the
// slot each time it needs the service. Every interface has a slot of its own, so installing one
// service never changes another. A slot that nothing filled answers null: the caller goes without the
// service, says so where the step calls for it (traceServiceMissing), and claims nothing done.
//
// A provider is not owned by its slot and stays alive while it is installed; the interfaces have
// protected non-virtual destructors, so a provider defined at namespace scope has no destructor to run
// at program end. Any thread may call every operation.
template <class Service>
class ServiceSlot
{
public:
    // The installed service; null when none is.
    static Service* Get() { return slot().load(std::memory_order_acquire); }
    // Installs service (null empties the slot) and answers the one it replaces.
    static Service* Install(Service* service) { return slot().exchange(service, std::memory_order_acq_rel); }

    // The provider's static registrar, at namespace scope beside the provider:
    //     const ServiceSlot<FpgaService>::Registrar fpgaRegistrar(fpgaProvider);
    class Registrar
    {
    public:
        explicit Registrar(Service& service) { Install(&service); }
    };

    // Installs a service (or null, to take the service away) for its own lifetime and puts back what
    // the slot held before; for tests.
    class ScopedInstall
    {
    public:
        explicit ScopedInstall(Service* service) : previous(Install(service)) {}
        ~ScopedInstall() { Install(previous); }
        ScopedInstall(const ScopedInstall&) = delete;
        ScopedInstall& operator=(const ScopedInstall&) = delete;

    private:
        Service* previous;
    };

private:
    static std::atomic<Service*>& slot()
    {
        static std::atomic<Service*> installed{nullptr};
        return installed;
    }
};

// The forced trace line of a step whose service is not installed: "ModuleServices: <step> not
// available, skipped".
void traceServiceMissing(const char* step);
