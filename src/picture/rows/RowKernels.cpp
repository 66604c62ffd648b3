#include "RowKernels.h"

namespace {

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
bool ProcessorHasSse2() {
    return __builtin_cpu_supports("sse2");
}
[[maybe_unused]] bool ProcessorHasAvx2() {
    return __builtin_cpu_supports("avx2");
}
bool ProcessorHasSsse3() {
    return __builtin_cpu_supports("ssse3");
}
#else
// Elsewhere only MSVC's x86-64 builds have a vector version, SSE2, which
// every such processor has.
bool ProcessorHasSse2() {
    return true;
}
[[maybe_unused]] bool ProcessorHasAvx2() {
    return false;
}
bool ProcessorHasSsse3() {
    return false;
}
#endif

}  // namespace

// The versions this build has and the processor can run, or why not.
struct RowKernels::Found {
    const RowKernels* sse2 = nullptr;
    const char* noSse2 = nullptr;
    const RowKernels* avx2 = nullptr;
    const char* noAvx2 = nullptr;
    bool ssse3 = false;
};

// The one place that looks at the processor, once.
const RowKernels::Found& RowKernels::Find() {
    static const Found found = [] {
        Found f;
        f.ssse3 = ProcessorHasSsse3();
        if (!Sse2())
            f.noSse2 = "this build has no SSE2 version: not x86, or a compiler without it";
        else if (!ProcessorHasSse2())
            f.noSse2 = "the processor has no SSE2";
        else
            f.sse2 = Sse2();
        if (!Avx2()) f.noAvx2 = "this build has no AVX2 version: not x86, or a compiler without it";
#if defined(_WIN32)
        // GCC keeps 32-byte values on the stack there as if it were aligned
        // to 32 bytes, which Windows doesn't do for it.
        else
            f.noAvx2 = "not on Windows, where GCC doesn't align the stack for AVX's spills";
#else
        else if (!ProcessorHasAvx2())
            f.noAvx2 = "the processor has no AVX2";
        else
            f.avx2 = Avx2();
#endif
        return f;
    }();
    return found;
}

const RowKernels& RowKernels::For(Lanes lanes) {
    const Found& found = Find();
    if ((lanes == Lanes::Best || lanes == Lanes::Avx2) && found.avx2) return *found.avx2;
    if (lanes != Lanes::Portable && found.sse2) return *found.sse2;
    return *Portable();
}

bool RowKernels::HasShuffle() {
    return Find().ssse3;
}

const char* RowKernels::Lacking(Lanes lanes) {
    switch (lanes) {
        case Lanes::Avx2:
            return Find().noAvx2;
        case Lanes::Sse2:
            return Find().noSse2;
        case Lanes::Best:
        case Lanes::Portable:
            break;
    }
    return nullptr;
}
