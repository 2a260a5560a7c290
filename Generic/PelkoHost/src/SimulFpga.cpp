#include "SimulFpga.h"


SimulFpga::~SimulFpga()
{
    stopSimulation();
}

void SimulFpga::SimulationStep()
{
    FPGASimulDriver::SimulationStep();
    robot.tick();
}
