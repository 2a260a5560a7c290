#pragma once

class TraceScope;

// The trace scope "HybridCan" of the LAN controller and its connection processes.
TraceScope& HybridCanScope();
