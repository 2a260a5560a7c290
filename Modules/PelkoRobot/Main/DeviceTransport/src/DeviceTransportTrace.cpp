/*
 * Defines the single instance of each trace scope, which the transport's sources share through the
 * header's extern declarations.
 */
#include "DeviceTransportTrace.h"

TraceScope deviceTransportTrace("DeviceTransport");
TraceScope deviceTransportLogTrace("DeviceTransportLog");
TraceScope deviceTransportPathTrace("DeviceTransportPath");
TraceScope deviceTransportPositionTrace("DeviceTransportPosition");
TraceScope deviceTransportPositionApproximationTrace("DeviceTransportPositionApproximation");
TraceScope deviceTransportScanTrace("DeviceTransportScan");
