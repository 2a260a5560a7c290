#pragma once

class TraceScope;

// The scope of the buffer dumps, "DiagTrace".
TraceScope& diagTrace();
// The scope of the diagnosis process's own lines, "DiagProcessTrace".
TraceScope& diagProcessTrace();
