#include <cstddef>
#include <cstdint>

#include "RowKernels.h"

// The version in AVX2's lanes, twice SSE2's: columns read as windows of four
// or eight pixels, rows written two pixels a step. Each function carries the
// target itself; the rest of the program is built for the processors that
// lack it.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ROW_KERNELS_AVX2 __attribute__((target("avx2")))
#include <immintrin.h>

namespace {

constexpr int kChannels = 4;

ROW_KERNELS_AVX2 inline __m128i Load128(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

// A vector's bytes, each half four pixels, put in channel order: the first
// two pixels' channels side by side, then the last two's.
ROW_KERNELS_AVX2 inline __m256i ChannelOrder() {
    return _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6,
                            3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
}

// Four pixels in each half of `pixels`, in channel order, weighted by the
// two packed pairs of weights that `weights` holds for each half (the first
// half's in its lanes 0 and 1, the second's in 2 and 3) and added in pairs
// (pmaddwd): each half the four channels' sums.
ROW_KERNELS_AVX2 inline __m256i WeighFours(__m256i pixels, __m256i weights) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i firstPairs = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2);
    const __m256i secondPairs = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    return _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(pixels, zero),
                                              _mm256_permutevar8x32_epi32(weights, firstPairs)),
                            _mm256_madd_epi16(_mm256_unpackhi_epi8(pixels, zero),
                                              _mm256_permutevar8x32_epi32(weights, secondPairs)));
}

// Columns whose windows are four pixels, two columns a step.
ROW_KERNELS_AVX2 void SumFours(const std::uint32_t* row, const std::int32_t* first,
                               const std::int32_t* weights, int columns, std::int32_t* out,
                               bool add) {
    const __m256i order = ChannelOrder();
    for (int x = 0; x + 1 < columns; x += 2, out += 2 * kChannels) {
        __m256i pixels = _mm256_inserti128_si256(_mm256_castsi128_si256(Load128(row + first[x])),
                                                 Load128(row + first[x + 1]), 1);
        pixels = _mm256_shuffle_epi8(pixels, order);
        __m256i sum = WeighFours(pixels, _mm256_castsi128_si256(Load128(weights + 2 * x)));
        auto* to = reinterpret_cast<__m256i*>(out);
        if (add) sum = _mm256_add_epi32(sum, _mm256_loadu_si256(to));
        _mm256_storeu_si256(to, sum);
    }
}

// Columns whose windows are `eights` x 8 pixels, a column a step, each half
// of a vector a window's four pixels.
ROW_KERNELS_AVX2 void SumEights(const std::uint32_t* row, const std::int32_t* first,
                                const std::int32_t* weights, int eights, int columns,
                                std::int32_t* out, bool add) {
    const __m256i order = ChannelOrder();
    for (int x = 0; x < columns; ++x, out += kChannels) {
        const std::uint32_t* pixel = row + first[x];
        const std::uint32_t* const end = pixel + 8 * eights;
        __m256i sum = _mm256_setzero_si256();
        for (; pixel != end; pixel += 8, weights += 4) {
            const __m256i pixels = _mm256_shuffle_epi8(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixel)), order);
            sum =
                _mm256_add_epi32(sum, WeighFours(pixels, _mm256_castsi128_si256(Load128(weights))));
        }
        __m128i total =
            _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
        auto* to = reinterpret_cast<__m128i*>(out);
        if (add) total = _mm_add_epi32(total, _mm_loadu_si128(to));
        _mm_storeu_si128(to, total);
    }
}

ROW_KERNELS_AVX2 void SumWindows(const std::uint32_t* row, const std::int32_t* first,
                                 const std::int32_t* weights, int window, int columns,
                                 std::int32_t* out, bool add) {
    if (window == 4)
        SumFours(row, first, weights, columns, out, add);
    else
        SumEights(row, first, weights, window / 8, columns, out, add);
}

struct EmitLanes {
    __m256d whole, first, last, scale, half;
};

// A pixel's four channels: every sum an integer below 2^53, weighted and
// added exactly in doubles, then scaled and rounded as the portable version
// does, multiplying and adding apart.
ROW_KERNELS_AVX2 inline __m128i EmitPixel(const EmitLanes& lanes, const std::int32_t* whole,
                                          const std::int32_t* first, const std::int32_t* last,
                                          const double* extra) {
    __m256d sum =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(lanes.whole, _mm256_cvtepi32_pd(Load128(whole))),
                                    _mm256_mul_pd(lanes.first, _mm256_cvtepi32_pd(Load128(first)))),
                      _mm256_mul_pd(lanes.last, _mm256_cvtepi32_pd(Load128(last))));
    if (extra) sum = _mm256_add_pd(sum, _mm256_loadu_pd(extra));
    return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(sum, lanes.scale), lanes.half));
}

// A destination row from its sums, two pixels a step.
ROW_KERNELS_AVX2 void Emit(const RowKernels::Sums& sums, std::uint32_t* out) {
    const EmitLanes lanes{_mm256_set1_pd(sums.wholeWeight), _mm256_set1_pd(sums.firstWeight),
                          _mm256_set1_pd(sums.lastWeight), _mm256_set1_pd(sums.scale),
                          _mm256_set1_pd(0.5)};
    const std::int32_t *whole = sums.whole, *first = sums.first, *last = sums.last;
    const double* extra = sums.extra;
    const std::size_t two = 2 * kChannels;
    std::size_t i = 0;
    for (; i + two <= sums.count; i += two, out += 2) {
        const __m128i words = _mm_packs_epi32(
            EmitPixel(lanes, whole + i, first + i, last + i, extra ? extra + i : nullptr),
            EmitPixel(lanes, whole + i + kChannels, first + i + kChannels, last + i + kChannels,
                      extra ? extra + i + kChannels : nullptr));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
    }
    for (; i < sums.count; i += kChannels, ++out) {
        const __m128i one =
            EmitPixel(lanes, whole + i, first + i, last + i, extra ? extra + i : nullptr);
        const __m128i words = _mm_packs_epi32(one, one);
        *out = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }
}

}  // namespace

const RowKernels* RowKernels::Avx2() {
    static const RowKernels kernels{Portable()->sumSpans, nullptr, &SumWindows, &Emit};
    return &kernels;
}

#else

const RowKernels* RowKernels::Avx2() {
    return nullptr;
}

#endif
