/*
 * Set drops indexes past the table; Expand masks each index to the 128 entries, so no index byte
 * reads outside them.
 */
#include "KapPalette.h"

void KapPalette::Set(int index, int red, int green, int blue) {
    if (index < 0 || index >= Size) return;
    colours_[std::size_t(index)] = qRgb(red, green, blue);
    ++defined_;
}

void KapPalette::Expand(const std::uint8_t* indexes, QRgb* out, int count) const {
    const QRgb* colours = colours_.data();
    for (int x = 0; x < count; ++x) out[x] = colours[indexes[x] & (Size - 1)];
}
