#pragma once

class TraceScope;

// The trace scope "TagEeprom" of the EEPROM tag handler and its tag objects: one scope for both, so
// that one setting reaches all their lines.
TraceScope& EETagTraceScope();
