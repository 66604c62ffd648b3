#pragma once

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QSize>
#include <QString>
#include <map>

#include "RowSource.h"

// Writes a raster chart (BSB/KAP) a row at a time, from rows of palette
// indexes, a byte a pixel: a chart of any size takes a row of memory, and
// its row index. Each row's runs are as long as they can be, each count in
// as few bytes as it fits. Besides the plain chart it writes the variants
// and the quirks of charts in use, for the readers to be tested on.
class KapFileWriter {
public:
    // The day palette (RGB/ records), index to colour; alpha is left out.
    std::map<int, QRgb> Palette;
    int BitsPerPixel = 7;  // 1 to 7
    // VER/: rows are numbered from 1 from version 2 on, from 0 before.
    double Version = 3.0;
    // The first row numbered from 1 even before version 2, as some charts are.
    bool RowsFromOne = false;
    bool CrLf = true;  // line ends: CR LF, or LF alone
    // The size on a NOS/ line of the older layout (RA=x,y,width,height)
    // rather than a BSB/ one.
    bool Nos = false;
    // The NO1 variant: every byte of the file stored 9 above.
    bool No1 = false;
    bool RowIndex = true;
    // More records for the header, after the size and before the palette.
    QList<QByteArray> Records;
    // Bytes between the header's Ctrl-Z and the Ctrl-Z and NUL that start
    // the rows' data, as some charts have.
    QByteArray BeforeData;

    // Quirks of charts in use:
    // zero bytes before each row's number but the first;
    int ZerosBeforeRows = 0;
    // each row's last run this many pixels too long, or, negative, too
    // short (the row ending in a run longer than that);
    int LastRunChange = 0;
    // a row more declared than written, the index one row short of it.
    bool HeightOneMore = false;

    bool Write(const QString& path, QSize size, const RowSource& rows) const;

private:
    // A row's runs: its bytes after its number, through the zero that ends it.
    QByteArray Runs(const uchar* indexes, int width) const;
    QByteArray Header(QSize size) const;
};
