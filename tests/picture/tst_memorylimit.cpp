#include <tiffio.h>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <vector>

#include "PictureFiles.h"
#include "ProcessMemory.h"
#include "StreamTestPictures.h"
#include "TiffFileWriter.h"
#include "framework/stock/TBitmap.h"

using namespace PictureFiles;

namespace {

// A picture in floating point, four channels of four bytes: the image
// readers decode it whole, 16 bytes a pixel, before it is shrunk.
bool WriteFloatTiff(const QString& path, QSize size) {
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff) return false;
    const uint16_t alpha[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(size.width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(size.height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 32);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, alpha);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);
    std::vector<float> row(size_t(size.width()) * 4);
    for (size_t i = 0; i < row.size(); i += 4) {
        row[i] = 0.2f;
        row[i + 1] = 0.4f;
        row[i + 2] = 0.6f;
        row[i + 3] = 1.0f;
    }
    bool written = true;
    for (int y = 0; y < size.height() && written; ++y)
        written = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) == 1;
    TIFFClose(tiff);
    return written;
}

}  // namespace

// Memory that runs out during a load, wherever it runs out, ends the load as
// any other failure does: the loading message, the previous picture kept, no
// thread left behind.
class MemoryLimitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (ProcessMemory::Sanitized())
            QSKIP("the sanitizers reserve far more address space than any limit here allows");
    }

    // Each load in a process of its own (picture_load_probe) under a limit
    // of address space, walked across everything the load takes.
    void runningOutEndsAsLoadingFailure_data() {
#ifndef Q_OS_LINUX
        QSKIP("the address space is limited with setrlimit, which only Linux has here");
#endif
        QTest::addColumn<QString>("path");
        const QSize size(9000, 6000);
        const QString png = CacheDir() + QStringLiteral("/limit-9000x6000.png");
        if (!QFileInfo::exists(png)) QVERIFY(StreamTestPictures::WriteLarge("PNG", png, size));
        QTest::newRow("PNG 9000 x 6000") << png;
        const QString tiff = CacheDir() + QStringLiteral("/limit-9000x6000-tiled.tiff");
        if (!QFileInfo::exists(tiff)) {
            TiffFileWriter writer;
            writer.TileSide = 256;
            QVERIFY(writer.Write(tiff, size, StreamTestPictures::ChartRows(size.width(), 3)));
        }
        QTest::newRow("TIFF 9000 x 6000, tiles of 256") << tiff;
    }
    void runningOutEndsAsLoadingFailure() {
        QFETCH(QString, path);
        const QString failed =
            QStringLiteral("failed: Loading bitmap failed (%1).\nkept").arg(path);
        int loads = 0;
        // From a few megabytes past what the process holds once Qt is up
        // to well past what the kept picture (8192 x 5461, 179 MB) and the
        // decoders take.
        for (int megabytes = 4; megabytes <= 420; megabytes += 8) {
            QProcess probe;
            probe.start(QStringLiteral(TIDEMARK_LOAD_PROBE),
                        {path, QStringLiteral("--limit"), QString::number(megabytes)});
            QVERIFY(probe.waitForFinished(60000));
            const QString at = QStringLiteral("%1 MB more: ").arg(megabytes);
            QVERIFY2(
                probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
                qPrintable(at + QStringLiteral("the probe crashed or gave up (%1): %2")
                                    .arg(probe.exitCode())
                                    .arg(QString::fromLocal8Bit(probe.readAllStandardError()))));
            QStringList lines =
                QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed().split('\n');
            QVERIFY2(lines.size() >= 3, qPrintable(at + lines.join(' ')));
            lines.removeLast();  // the peak
            const QStringList threads = lines.takeLast().split(' ');
            QVERIFY2(
                threads.size() == 3 && threads[1] == threads[2],
                qPrintable(at + QStringLiteral("threads before and after: ") + threads.join(' ')));
            if (lines.first() == QStringLiteral("loaded 8192x5461")) {
                ++loads;
                continue;
            }
            QVERIFY2(lines.join('\n') == failed, qPrintable(at + lines.join('\n')));
        }
        // The walk reached memory enough to load.
        QVERIFY(loads > 0);
    }

    // A picture the image readers decode whole, 2.3 GB at 16 bytes a pixel:
    // more than a 32-bit process can hold in one piece. Shown, where there
    // is room, as the flat colour it is; refused otherwise, and the picture
    // before stays.
    void pictureLargerThanA32BitProcess() {
        const QSize size(12000, 12000);
        const QString path = QDir(CacheDir()).filePath(QStringLiteral("float-12000x12000.tiff"));
        if (!QFileInfo::exists(path)) {
            QVERIFY(WriteFloatTiff(path + ".part", size));
            QVERIFY(QFile::rename(path + ".part", path));
        }
        const QImage previous = Halves(QSize(3, 2), QImage::Format_ARGB32_Premultiplied);
        TBitmap bitmap(previous);
        const Outcome outcome = Load(bitmap, path);
        if (outcome.failure.isEmpty()) {
            QCOMPARE(bitmap.Image().size(), QSize(8192, 8192));
            QCOMPARE(bitmap.Image().pixel(4096, 4096), qRgb(51, 102, 153));
            return;
        }
        qInfo("refused: %s", qPrintable(outcome.message));
        QCOMPARE(outcome.failure, QStringLiteral("EBitmapLoadingFailed"));
        QCOMPARE(outcome.message,
                 QStringLiteral("Loading bitmap failed (%1).").arg(QDir::toNativeSeparators(path)));
        QCOMPARE(bitmap.Image(), previous);
    }
};

QTEST_GUILESS_MAIN(MemoryLimitTest)
#include "tst_memorylimit.moc"
