#include <cstddef>
#include <cstdint>

#include "RowKernels.h"

// The version in SSE2's lanes, which every x86-64 processor has and 32-bit
// ones since long ago. Each function carries the target itself, so that a
// 32-bit build whose baseline lacks SSE2 still has it, for processors that
// have it; MSVC says it has SSE2 only through _M_X64, and needs no target.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ROW_KERNELS_SSE2 __attribute__((target("sse2")))
#if defined(_WIN32) && defined(__i386__)
// Threads that 32-bit Windows starts have their stack aligned to 4 bytes
// only, and GCC keeps 16-byte values on the stack as if it were aligned to
// 16: the functions called from outside this file align it themselves.
#define ROW_KERNELS_SSE2_ENTRY __attribute__((target("sse2"), force_align_arg_pointer))
#else
#define ROW_KERNELS_SSE2_ENTRY ROW_KERNELS_SSE2
#endif
#elif defined(_M_X64)
#define ROW_KERNELS_SSE2
#define ROW_KERNELS_SSE2_ENTRY
#endif

#if defined(ROW_KERNELS_SSE2_ENTRY)
#include <emmintrin.h>

namespace {

constexpr int kChannels = 4;

// The same sums as spans give, two source pixels a step: their four
// channels side by side in 16-bit lanes, each pair multiplied by its weights
// and added in one instruction (pmaddwd), without a branch on the span's
// length. The products stay far inside 32 bits: 255 x the source's width at
// most.
ROW_KERNELS_SSE2_ENTRY void SumPairs(const std::uint32_t* row, const std::int32_t* index,
                                     const std::int32_t* weights, int taps, int columns,
                                     std::int32_t* out, bool add) {
    const __m128i zero = _mm_setzero_si128();
    const int pairs = taps / 2;
    for (int x = 0; x < columns; ++x, out += kChannels) {
        __m128i sum = zero;
        for (int p = 0; p < pairs; ++p, index += 2, ++weights) {
            const __m128i a = _mm_cvtsi32_si128(int(row[index[0]]));
            const __m128i b = _mm_cvtsi32_si128(int(row[index[1]]));
            const __m128i channels = _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, b), zero);
            sum = _mm_add_epi32(sum, _mm_madd_epi16(channels, _mm_set1_epi32(*weights)));
        }
        auto* to = reinterpret_cast<__m128i*>(out);
        if (add) sum = _mm_add_epi32(sum, _mm_loadu_si128(to));
        _mm_storeu_si128(to, sum);
    }
}

ROW_KERNELS_SSE2 inline __m128i Load(const std::int32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

struct EmitLanes {
    __m128d whole, first, last, scale, half;
};

// Two channels of a pixel's four, from the low half of each: every sum an
// integer below 2^53, weighted and added exactly in doubles, then scaled and
// rounded as the portable version does, multiplying and adding apart.
ROW_KERNELS_SSE2 inline __m128i EmitTwo(const EmitLanes& lanes, __m128i whole, __m128i first,
                                        __m128i last, const double* extra) {
    __m128d sum = _mm_add_pd(_mm_add_pd(_mm_mul_pd(lanes.whole, _mm_cvtepi32_pd(whole)),
                                        _mm_mul_pd(lanes.first, _mm_cvtepi32_pd(first))),
                             _mm_mul_pd(lanes.last, _mm_cvtepi32_pd(last)));
    if (extra) sum = _mm_add_pd(sum, _mm_loadu_pd(extra));
    return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(sum, lanes.scale), lanes.half));
}

// A destination row from its sums, a pixel a step.
ROW_KERNELS_SSE2_ENTRY void Emit(const RowKernels::Sums& sums, std::uint32_t* out) {
    const EmitLanes lanes{_mm_set1_pd(sums.wholeWeight), _mm_set1_pd(sums.firstWeight),
                          _mm_set1_pd(sums.lastWeight), _mm_set1_pd(sums.scale), _mm_set1_pd(0.5)};
    for (std::size_t i = 0; i < sums.count; i += kChannels, ++out) {
        const __m128i w = Load(sums.whole + i);
        const __m128i f = Load(sums.first + i);
        const __m128i l = Load(sums.last + i);
        const double* extra = sums.extra ? sums.extra + i : nullptr;
        const __m128i channels =
            _mm_unpacklo_epi64(EmitTwo(lanes, w, f, l, extra),
                               EmitTwo(lanes, _mm_unpackhi_epi64(w, w), _mm_unpackhi_epi64(f, f),
                                       _mm_unpackhi_epi64(l, l), extra ? extra + 2 : nullptr));
        const __m128i words = _mm_packs_epi32(channels, channels);
        *out = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }
}

}  // namespace

const RowKernels* RowKernels::Sse2() {
    static const RowKernels kernels{Portable()->sumSpans, &SumPairs, nullptr, &Emit};
    return &kernels;
}

#else

const RowKernels* RowKernels::Sse2() {
    return nullptr;
}

#endif
