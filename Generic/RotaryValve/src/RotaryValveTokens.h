#pragma once

#include <cstdint>

// The command tokens of the three valve indexes: index 0 is the single valve of a host (no prefix),
// 1 and 2 the valves "VLV1:" and "VLV2:" of a two-valve host. -1 marks a command an index has not.
struct RotaryValveTokens
{
    int32_t posSet, posQuery, actPos, atPos;
    int32_t aposSet, aposQuery, rposSet, rposQuery, hposSet, hposQuery, rhpoSet, rhpoQuery;
    int32_t copaSet, copaQuery, plfsSet, plfsQuery;
    int32_t vinjSet, vinjQuery, vlodSet, vlodQuery;
    int32_t dplpSet, dplpQuery, pvcSet, pvcQuery, dvpmSet, dvpmQuery;
    int32_t vnll, drvi, sypo, dpos, vinjBpas, vinjWaitQuery, vinjMpas, vinjWait;
    int32_t vlodBpas, vlodMpas, vlodWait, vlodWaitQuery;
    int32_t actCopa, copaUse, copaMap, copaMapQuery, copaUseQuery;
    int32_t wtme, wst, wtmeQuery, tildePos;
    int32_t pplp, lplp, plmt, plds, pvpm, lvpm, swer, lckr, rlocQuery, rloc, tosy, tosyQuery;

    static const RotaryValveTokens& forIndex(int32_t valveIndex);
    // The set token of "POS:NAMEn" and "PLFPn", n = 1 .. 16; the query token is one lower for n = 1
    // and one higher for the others.
    static int32_t posNameSet(int32_t valveIndex, int32_t n);
    static int32_t posNameQuery(int32_t valveIndex, int32_t n);
    static int32_t plfpSet(int32_t valveIndex, int32_t n);
    static int32_t plfpQuery(int32_t valveIndex, int32_t n);
};
