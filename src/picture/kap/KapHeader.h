#pragma once

#include <QByteArray>
#include <QSize>
#include <optional>

#include "KapPalette.h"

class KapInput;

// What a raster chart's text header says that its pixels need: the size
// (RA= on the BSB/ line, or on the NOS/ line of the older layout, after the
// origin) and the day palette (RGB/ lines; the dusk, night and grey ones
// are left out), then the bits a pixel from the byte after the header. Its
// records are lines that start with three letters and a slash; a line that
// starts with a space goes on with the record above; lines end in CR, LF or
// both.
struct KapHeader {
    QSize size;
    int bitsPerPixel = 0;
    KapPalette palette;

    // Reads the header from the input's position through the bits a pixel,
    // leaving the input at the first row. Nothing when the file ends first,
    // the header is longer than a chart's, it lacks the size or the palette,
    // or the bits a pixel aren't 1 to 7.
    static std::optional<KapHeader> Read(KapInput& input);

private:
    // The records of the header's text. False without a size or a palette.
    bool Parse(const QByteArray& text);
};
