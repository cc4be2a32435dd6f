#pragma once
// Around vector code that must give the very doubles of plain scalar code:
// no fused multiply-add, which rounds once where a product and a sum round
// twice. GCC 12 also takes the undefined vectors inside its AVX-512
// intrinsics for uninitialised variables.

// clang-format off
#if defined(__clang__)
#define ZEMBRIK_EXACT_VECTORS_BEGIN \
    _Pragma("STDC FP_CONTRACT OFF") \
    _Pragma("GCC diagnostic push") \
    _Pragma("GCC diagnostic ignored \"-Wuninitialized\"")
#define ZEMBRIK_EXACT_VECTORS_END _Pragma("GCC diagnostic pop")
#else
#define ZEMBRIK_EXACT_VECTORS_BEGIN \
    _Pragma("GCC push_options") \
    _Pragma("GCC optimize(\"fp-contract=off\")") \
    _Pragma("GCC diagnostic push") \
    _Pragma("GCC diagnostic ignored \"-Wmaybe-uninitialized\"") \
    _Pragma("GCC diagnostic ignored \"-Wuninitialized\"")
#define ZEMBRIK_EXACT_VECTORS_END \
    _Pragma("GCC diagnostic pop") \
    _Pragma("GCC pop_options")
#endif
// clang-format on
