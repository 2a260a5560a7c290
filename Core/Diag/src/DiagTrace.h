#pragma once

class TraceScope;

// The scope of the buffer dumps, "DiagTrace".
TraceScope& diagTrace();
