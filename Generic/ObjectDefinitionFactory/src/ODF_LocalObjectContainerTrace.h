#pragma once

class TraceScope;

// The scope of the local object containers' lines, and the scope "Global" of their default-object lines.
const TraceScope& ODF_LocalObjectContainerScope();
const TraceScope& ODF_LocalObjectGlobalScope();
