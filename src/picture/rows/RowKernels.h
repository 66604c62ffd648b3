#pragma once

#include <cstddef>
#include <cstdint>

// The loops of RowShrinker that run over every pixel, in a version for every
// processor (plain C++) and in versions for the vector lanes some have (SSE2,
// AVX2), each in a file of its own. Every sum is exact, so every version
// gives the same pixels. Rows are QRgb, 0xAARRGGBB; sums are four channels a
// pixel (blue, green, red, alpha). No Qt here or in the kernel files: they
// are loops over memory, built for processors the rest may not be.
struct RowKernels {
    // Which version: the widest this build and processor have, or one in
    // particular, which the tests use to check every version's pixels.
    enum class Lanes { Best, Avx2, Sse2, Portable };

    // A destination column's share of a source row: the source pixels
    // first..last, the first and last one weighted by the part covered and
    // the ones between by a whole pixel's weight.
    struct Span {
        int first = 0;
        int last = 0;
        std::uint32_t firstWeight = 0;
        std::uint32_t lastWeight = 0;
    };

    // The sums a destination row is written from: a pixel's channel is
    // (wholeWeight x whole + firstWeight x first + lastWeight x last +
    // extra) x scale, rounded; `extra` may be null. `count` sums.
    struct Sums {
        const std::int32_t* whole;
        const std::int32_t* first;
        const std::int32_t* last;
        const double* extra;
        double wholeWeight;
        double firstWeight;
        double lastWeight;
        double scale;
        std::size_t count;
    };

    // The columns from..to of a row, span by span; a whole pixel weighs
    // `whole`. Into `out` (four sums a column, from column 0), or added to it.
    void (*sumSpans)(const std::uint32_t* row, const Span* spans, std::uint32_t whole, int from,
                     int to, std::int32_t* out, bool add);
    // Every one of `columns` columns from `taps` pixels each: `index` holds
    // a column's pixels, `weights` their weights, two packed in 16 bits
    // each. Null where a version has none: spans do instead.
    void (*sumPairs)(const std::uint32_t* row, const std::int32_t* index,
                     const std::int32_t* weights, int taps, int columns, std::int32_t* out,
                     bool add);
    // The first `columns` columns from `window` pixels each from `first`,
    // `window` / 2 packed pairs of weights a column: windows of 4 take
    // columns two at a time (an even count), longer ones are a multiple of 8.
    // Null where a version has none.
    void (*sumWindows)(const std::uint32_t* row, const std::int32_t* first,
                       const std::int32_t* weights, int window, int columns, std::int32_t* out,
                       bool add);
    // A destination row of sums.count / 4 pixels.
    void (*emitRow)(const Sums& sums, std::uint32_t* out);

    // The version asked for, or where this build or processor lacks it, the
    // widest one below it that they have. The processor is asked once.
    static const RowKernels& For(Lanes lanes);
    // Why this build or processor lacks `lanes`; null when it has them.
    static const char* Lacking(Lanes lanes);
    // Whether the processor has SSSE3's byte shuffle, for RowShuffles.
    static bool HasShuffle();

private:
    struct Found;
    static const Found& Find();
    // Each file's version as built, whatever the processor (Find asks it),
    // null where the compiler or processor family can't build it.
    static const RowKernels* Portable();
    static const RowKernels* Sse2();
    static const RowKernels* Avx2();
};
