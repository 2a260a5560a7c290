#pragma once

class TraceScope;

// The trace scope "DQNClusterValve" of the hosted cluster valve, one for all its parts.
extern TraceScope dqnValveTraceScope;
