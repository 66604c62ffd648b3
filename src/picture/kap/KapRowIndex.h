#pragma once

#include <QtGlobal>

class QIODevice;

// The row index a raster chart may end with: where each row starts, 4 bytes
// each, most significant first, from the file's start, then where the index
// itself starts in the file's last 4 bytes; shifted as every other byte of
// the file. The rows are read in order without it. What it tells is where
// the rows' data ends, and how many rows there are: some charts declare one
// row more than they hold, their index one row short of the height, as the
// public readers take them. An index whose rows start outside the rows' data
// belongs to a file that isn't what it claims.
struct KapRowIndex {
    enum class State {
        Missing,      // none, or not one that fits the file: the rows decide
        Whole,        // a row for every row declared
        OneRowShort,  // the last row declared isn't there
        Outside,      // a row starting outside the rows' data
    };
    State state = State::Missing;
    // Where the index starts in the device, which is where the rows end.
    qint64 start = -1;

    // The index of a chart whose file starts at `origin` in the device and
    // whose rows' data at `rowsStart`, `height` rows declared, `shift` as
    // the file's bytes. Moves the device: the caller puts it back.
    static KapRowIndex Find(QIODevice& device, qint64 origin, qint64 rowsStart, int height,
                            int shift);
};
