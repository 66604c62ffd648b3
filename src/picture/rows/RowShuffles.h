#pragma once

#include <cstdint>

// Pixels of three or four bytes (red, green, blue, and alpha at 3 when
// four) turned into QRgb's order, 0xAARRGGBB, four at a step with a byte
// shuffle where the processor has one (SSSE3, asked once by RowKernels). Each does as many
// pixels as it can from the first, and says how many: none where the
// processor lacks the shuffle, and never the last few, which RowConversion's
// plain loops finish. No Qt here: loops over memory, built for processors
// the rest may not be.
namespace RowShuffles {

// The samples as they are; three a pixel come out opaque.
int Shuffle(const std::uint8_t* in, int stride, std::uint32_t* out, int width);
// Samples stored as differences from the pixel before (TIFF's horizontal
// predictor): each step's four summed across, mod 256, onto the last pixel
// of the step before.
int SumDifferences(const std::uint8_t* in, int stride, std::uint32_t* out, int width);

}  // namespace RowShuffles
