/*
 * Tests the BSB/KAP chart reader on charts that KapFileWriter writes from generated palette-index
 * rows. Each chart must be recognised from its first bytes and decoded, by the streaming decoder
 * and by a TBitmap load, to exactly the image Expected builds. Damaged and hostile variants must
 * be refused with the earlier picture kept. ChartIndexes feeds both the writer and Expected, so
 * every source row is known. Expected passes those rows through the same RowShrinker, so even
 * shrunk charts compare exactly. The single-thread decode is the reference the pipelined decoder
 * must match, with progress on the calling thread up to the file size and no thread left behind.
 */
#include <QBuffer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <vector>

#include "KapFileWriter.h"
#include "PictureFiles.h"
#include "ProcessStatus.h"
#include "StreamDecoding.h"
#include "StreamTestPictures.h"
#include "framework/stock/TBitmap.h"
#include "picture/inspect/PictureFormat.h"
#include "picture/inspect/PictureSize.h"
#include "picture/rows/RowShrinker.h"

using namespace PictureFiles;
using namespace StreamDecoding;

// Lets KapFileWriter be a QTest data column and come back through QFETCH.
Q_DECLARE_METATYPE(KapFileWriter)

namespace {

// Runs of every length a count can take in one, two and more bytes at any
// bits a pixel: one pixel, short, around 2^k for k from 1 to 7, and past it.
constexpr int kRunLengths[] = {1,  1,  2,  3,  4,  7,  8,   9,   16,  17,
                               31, 32, 33, 63, 64, 65, 127, 128, 129, 200};

// A chart's rows of palette indexes: runs of the lengths above, every index
// the bits allow, index 0 among them, the last two pixels of a row alike
// (so that a row one pixel short still reads as its source). `longRun`: the
// first row one run across the whole width.
RowSource ChartIndexes(int width, int bits, bool longRun) {
    // Row y starts its runs at entry y of kRunLengths so rows differ, and each run is clamped to
    // the width left. For width 301 on row 0, the runs 1 through 64 sum to 291, so the next run of
    // 65 is cut to 10, ending at 301. With longRun, row 0 is a single run of the whole width.
    return [=](int y, uchar* out) {
        const int n = int(std::size(kRunLengths));
        const int colours = 1 << bits;
        int run = y;
        for (int x = 0; x < width; ++run) {
            const int length =
                longRun && y == 0 ? width : std::min(kRunLengths[run % n], width - x);
            // A run's index is Noise modulo 2^bits, so it always fits the bits a pixel.
            std::fill_n(out + x, length, uchar(StreamTestPictures::Noise(run, y, 0) % colours));
            x += length;
        }
        if (width >= 2) out[width - 1] = out[width - 2];
    };
}

// Every index the bits allow, each its own colour.
std::map<int, QRgb> FullPalette(int bits) {
    std::map<int, QRgb> palette;
    // All 2^bits indexes up to 7 bits, so 128 at most; blue is 2*i, 0 to 254, so no two entries
    // share a colour.
    const int colours = std::min(1 << bits, 128);
    for (int i = 0; i < colours; ++i)
        palette[i] = qRgb(int(StreamTestPictures::Noise(i, 1, 1) & 0xFF),
                          int(StreamTestPictures::Noise(i, 1, 2) & 0xFF), i * 2);
    return palette;
}

// Seven bits a pixel by default, with the full palette for those bits.
KapFileWriter Writer(int bits = 7) {
    KapFileWriter writer;
    writer.BitsPerPixel = bits;
    writer.Palette = FullPalette(bits);
    return writer;
}

// ORing in 0xFF000000 makes each palette colour opaque whatever alpha the writer holds.
QRgb ColourOf(const KapFileWriter& writer, uchar index) {
    const auto found = writer.Palette.find(index);
    // An index the palette doesn't define is opaque black.
    return found == writer.Palette.end() ? qRgb(0, 0, 0) : (found->second | 0xFF000000u);
}

// What loading the chart should give: its source's colours, shrunk by the
// area average where it is larger than the kept size, through the
// shrinker fed the source rows directly.
QImage Expected(const KapFileWriter& writer, QSize size, const RowSource& rows) {
    // Same shrinker and target size as the decoder, fed the source rows directly: each row is
    // filled in Row(), handed over by Commit(), and the whole image is taken once all rows are in.
    RowShrinker shrinker(size, PictureSize::Shrunk(size), RowShrinker::Alpha::Opaque);
    // One index byte a pixel, reused for every row.
    std::vector<uchar> indexes(size_t(size.width()));
    for (int y = 0; y < size.height(); ++y) {
        rows(y, indexes.data());
        QRgb* out = shrinker.Row();
        for (int x = 0; x < size.width(); ++x) out[x] = ColourOf(writer, indexes[size_t(x)]);
        shrinker.Commit();
    }
    return shrinker.Take();
}

// Empty when the writer fails, which every caller checks with QVERIFY; otherwise the bytes just
// written.
QByteArray Written(const KapFileWriter& writer, QSize size, const QString& path,
                   bool longRun = false) {
    if (!writer.Write(path, size, ChartIndexes(size.width(), writer.BitsPerPixel, longRun)))
        return {};
    return StreamTestPictures::ReadAll(path);
}

// Where row `y` of a plain chart written with its index starts.
qsizetype RowStart(const QByteArray& chart, int y) {
    // The last four bytes hold, big-endian, the offset of the row index; entry y is the four
    // big-endian bytes at that offset plus 4*y. This only holds for charts written with RowIndex.
    const qsizetype index = qFromBigEndian<quint32>(chart.constData() + chart.size() - 4);
    return qFromBigEndian<quint32>(chart.constData() + index + 4 * y);
}

// Takes the bytes by value, so the base chart the rows patch stays intact.
QByteArray Replaced(QByteArray bytes, const QByteArray& before, const QByteArray& after) {
    return bytes.replace(before, after);
}

QByteArray Patched(QByteArray bytes, qsizetype at, const QByteArray& with) {
    // Overwrites with.size() bytes starting at `at`, leaving the length as it was where the bytes
    // fit.
    return bytes.replace(at, with.size(), with);
}

}  // namespace

// Raster charts (BSB/KAP): recognised by their content, decoded row by row
// to exactly their pixels in every variant and with the quirks of charts in
// use, on two cores as on one; damaged and hostile ones refused, the
// picture before kept.
class KapTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Every file goes into the temporary dir and is removed with it; names are reused, so each
    // write replaces the last.
    QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

    // A load that fails as every failure of a picture does, leaving the
    // picture as it was.
    void VerifyRefused(const QString& file) {
        // A 3x2 picture to load over, compared afterwards to prove nothing of the failed load
        // reached it.
        const QImage previous = Halves(QSize(3, 2), QImage::Format_ARGB32_Premultiplied);
        TBitmap bitmap(previous);
        const Outcome outcome = Load(bitmap, file);
        QCOMPARE(outcome.failure, QStringLiteral("EBitmapLoadingFailed"));
        // The message names the file in the platform's own separators.
        QCOMPARE(outcome.message,
                 QStringLiteral("Loading bitmap failed (%1).").arg(QDir::toNativeSeparators(file)));
        QCOMPARE(bitmap.Image(), previous);
    }

private slots:
    void recognisedFromContent_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("kind");
        using K = PictureFormat::Kind;
        // Each comment line is 15 bytes, so 60 of them are 900 bytes and BSB/ starts within the
        // first 1000.
        const QByteArray comments = QByteArray("!comment line\r\n").repeated(60);
        QTest::newRow("BSB/ first") << QByteArray("BSB/NA=X,RA=1,1\r\n") << int(K::Kap);
        QTest::newRow("BSB/ after comments") << comments + "BSB/RA=1,1" << int(K::Kap);
        QTest::newRow("NOS/") << QByteArray("!x\nNOS/RA=0,0,1,1\n") << int(K::Kap);
        QByteArray no1 = "!x\r\nNOS/RA=0,0,1,1\r\n";
        // Adds 9 to every byte, line ends included.
        for (char& c : no1) c = char(uchar(c) + 9);
        QTest::newRow("NO1") << no1 << int(K::Kap);
        // 1000 bytes then a newline put BSB/ at byte 1001, past where recognition looks.
        QTest::newRow("BSB/ past the first 1000 bytes")
            << QByteArray(1000, '!') + "\nBSB/RA=1,1" << int(K::Other);
        QTest::newRow("BSB/ inside a line") << QByteArray("see BSB/RA=1,1") << int(K::Other);
        // A PNG or TIFF signature decides the kind even when a chart keyword follows.
        QTest::newRow("PNG naming BSB/")
            << QByteArray("\x89PNG\r\n\x1a\n\nBSB/", 13) << int(K::Png);
        QTest::newRow("TIFF naming NOS/") << QByteArray("II*\0\nNOS/", 9) << int(K::Tiff);
    }
    void recognisedFromContent() {
        QFETCH(QByteArray, head);
        QFETCH(int, kind);
        QCOMPARE(int(PictureFormat::Recognise(head)), kind);
    }

    void decodesToTheSourcePixels_data() {
        QTest::addColumn<KapFileWriter>("writer");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("longRun");
        QTest::addColumn<int>("cutFromEnd");  // bytes of the index left out
        const QSize small(301, 7);
        // Defaults to 301x7, no long run, nothing cut.
        auto row = [&](const char* name, const KapFileWriter& writer, QSize size = {301, 7},
                       bool longRun = false,
                       int cut = 0) { QTest::newRow(name) << writer << size << longRun << cut; };
        for (int bits = 1; bits <= 7; ++bits)
            QTest::addRow("%d bits a pixel", bits) << Writer(bits) << small << false << 0;
        row("7 bits, a run in four bytes", Writer(7), {20000, 2}, true);
        row("1 bit, a run in three bytes", Writer(1), {20000, 2}, true);
        // Flags that should not carry over are reset by starting from Writer() again; the NOS/,
        // NO1 and no-row-index rows build on one another.
        KapFileWriter w = Writer();
        w.CrLf = false;
        row("LF line ends", w);
        w = Writer();
        w.RowIndex = false;
        row("no row index", w);
        w = Writer();
        w.Version = 1.0;
        row("version 1, rows from 0", w);
        w.RowsFromOne = true;
        row("version 1, rows from 1", w);
        w = Writer();
        w.Version = 2.0;
        row("version 2, rows from 1", w);
        w = Writer(4);
        w.Nos = true;
        row("NOS/ header", w);
        w.No1 = true;
        row("NO1", w);
        w.RowIndex = false;
        row("NO1 without row index", w);
        w = Writer();
        w.Records = {"DSK/1,10,20,30", "GRY/2,5,5,5", "CED/SE=1,RE=1,ED=01/01/2000"};
        row("palettes for other times of day", w);
        w = Writer();
        w.BeforeData = "\r\n";
        row("bytes between the header's end marks", w);
        w = Writer(3);
        w.ZerosBeforeRows = 3;
        row("zeros before the rows' numbers", w);
        w.Version = 1.0;
        row("zeros before the rows' numbers, rows from 0", w);
        w = Writer(5);
        w.LastRunChange = -1;
        row("rows a pixel short", w);
        w.RowIndex = false;
        row("rows a pixel short, no row index", w);
        w = Writer(5);
        w.LastRunChange = 70000;
        row("runs past the row's end", w);
        w = Writer();
        w.HeightOneMore = true;
        row("a row declared more than written, the index one short", w);
        // Six bytes cut from the end take the index's own offset and part of its last entry; four
        // take that offset alone.
        row("row index cut short", Writer(), small, false, 6);
        row("row index without its own offset", Writer(), small, false, 4);
    }
    void decodesToTheSourcePixels() {
        QFETCH(KapFileWriter, writer);
        QFETCH(QSize, size);
        QFETCH(bool, longRun);
        QFETCH(int, cutFromEnd);
        const QString file = Path("chart.kap");
        const QByteArray bytes = Written(writer, size, file, longRun);
        QVERIFY(!bytes.isEmpty());
        // Writes back over the same file, less the bytes to cut from the end.
        QVERIFY(WriteBytes(file, bytes.first(bytes.size() - cutFromEnd)));
        const QImage expected =
            Expected(writer, size, ChartIndexes(size.width(), writer.BitsPerPixel, longRun));

        // The streaming decode and the full TBitmap load must each give exactly the expected
        // image.
        const StreamOutcome single = Streamed(file);
        QCOMPARE(single.status, DecodeOutcome::Decoded);
        QCOMPARE(single.image, expected);
        TBitmap bitmap;
        const Outcome loaded = Load(bitmap, file);
        QVERIFY2(loaded.failure.isEmpty(), qPrintable(loaded.message));
        QCOMPARE(bitmap.Image(), expected);
    }

    // Indexes the palette leaves out come out opaque black, the rest in
    // their colours.
    void undefinedIndexIsOpaqueBlack() {
        KapFileWriter writer;
        writer.BitsPerPixel = 2;
        // Of the four 2-bit indexes, only 1 and 3 have colours.
        writer.Palette = {{1, qRgb(200, 10, 10)}, {3, qRgb(10, 10, 200)}};
        const QSize size(64, 5);
        const QString file = Path("undefined.kap");
        QVERIFY(!Written(writer, size, file).isEmpty());
        TBitmap bitmap;
        const Outcome loaded = Load(bitmap, file);
        QVERIFY2(loaded.failure.isEmpty(), qPrintable(loaded.message));
        std::vector<uchar> indexes(size_t(size.width()));
        int black = 0;
        for (int y = 0; y < size.height(); ++y) {
            // Regenerates the very rows the writer used, so each pixel's index is known.
            ChartIndexes(size.width(), 2, false)(y, indexes.data());
            for (int x = 0; x < size.width(); ++x) {
                const uchar index = indexes[size_t(x)];
                const QRgb want = index == 1   ? qRgb(200, 10, 10)
                                  : index == 3 ? qRgb(10, 10, 200)
                                               : qRgb(0, 0, 0);
                black += want == qRgb(0, 0, 0);
                QCOMPARE(bitmap.Image().pixel(x, y), want);
            }
        }
        // At least one pixel had an undefined index, so the black case really ran.
        QVERIFY(black > 0);
    }

    void hostileChartsAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QSize size(64, 40);
        const QByteArray chart = Written(Writer(), size, Path("base.kap"));
        QVERIFY(!chart.isEmpty());
        // `data` is the offset just past the first occurrence of that two-byte marker; the cases
        // below cut or patch around it.
        const qsizetype data = chart.indexOf(QByteArray("\x1a\0", 2)) + 2;  // the bits a pixel
        KapFileWriter w = Writer();
        w.Palette.clear();
        QTest::newRow("no palette") << Written(w, size, Path("other.kap"));
        QTest::newRow("only other palettes") << Replaced(chart, "RGB/", "DSK/");
        QTest::newRow("no size") << Replaced(chart, "RA=", "RB=");
        QTest::newRow("no height") << Replaced(chart, "RA=64,40", "RA=64");
        QTest::newRow("width zero") << Replaced(chart, "RA=64,40", "RA=0,40");
        QTest::newRow("past the pixels streamed") << Replaced(chart, "RA=64,40", "RA=40000,40000");
        // One pixel past 2^20 across.
        QTest::newRow("wider than a row may be") << Replaced(chart, "RA=64,40", "RA=1048577,1");
        QTest::newRow("size past a whole number")
            << Replaced(chart, "RA=64,40", "RA=64,99999999999");
        // Stops two bytes before `data`, so the marker itself is missing.
        QTest::newRow("header without its end") << chart.first(data - 2);
        QTest::newRow("cut in the header") << chart.first(30);
        QTest::newRow("cut before the bits a pixel") << chart.first(data);
        QTest::newRow("0 bits a pixel") << Patched(chart, data, QByteArray(1, '\0'));
        QTest::newRow("8 bits a pixel") << Patched(chart, data, "\x08");
        // 2<<20 is 2 MiB of comment bytes placed before KNP/.
        QTest::newRow("header longer than a chart's")
            << Replaced(chart, "KNP/", QByteArray("!").repeated(2 << 20) + "\r\nKNP/");
        // Each of these writes a byte over the first byte of a row's data as found through the row
        // index.
        QTest::newRow("first row numbered 2") << Patched(chart, RowStart(chart, 0), "\x02");
        QTest::newRow("a row's number not following")
            << Patched(chart, RowStart(chart, 20), "\x17");
        QTest::newRow("a row's number repeated") << Patched(chart, RowStart(chart, 20), "\x14");
        for (const int percent : {30, 60, 90}) {
            // Cuts at 30, 60 and 90 percent of the way from `data` to the start of row 39, the
            // last of 40.
            const qsizetype end = data + (RowStart(chart, 39) - data) * percent / 100;
            QTest::addRow("cut at %d%% of the rows", percent) << chart.first(end);
        }
        const qsizetype index = qFromBigEndian<quint32>(chart.constData() + chart.size() - 4);
        // Ends one byte before the row index, so the index is gone and the last row is a byte
        // short.
        QTest::newRow("cut at the last row's end") << chart.first(index - 1);
        w = Writer();
        w.LastRunChange = -2;
        QTest::newRow("rows two pixels short") << Written(w, size, Path("other.kap"));
        w.RowIndex = false;
        QTest::newRow("rows two pixels short, no row index") << Written(w, size, Path("other.kap"));
        QByteArray outside = chart;
        // Entry 7 of the index is pointed 10 bytes past the file's end, then, in the same copy, at
        // offset 10 inside the header.
        qToBigEndian<quint32>(quint32(chart.size() + 10), outside.data() + index + 4 * 7);
        QTest::newRow("index past the file's end") << outside;
        qToBigEndian<quint32>(10, outside.data() + index + 4 * 7);
        QTest::newRow("index into the header") << outside;
        QTest::newRow("a run's count going on to the end")
            << chart.first(data + 1) + "\x01" + QByteArray(100000, '\xff');
        w = Writer(4);
        w.No1 = true;
        const QByteArray no1 = Written(w, size, Path("other.kap"));
        QTest::newRow("NO1 cut short") << no1.first(no1.size() / 2);
        QTest::newRow("a plain chart taken for NO1") << Replaced(chart, "\nBSB/", "\x13WX\\8");
    }
    void hostileChartsAreRefused() {
        QFETCH(QByteArray, bytes);
        const QString file = Path("hostile.kap");
        QVERIFY(WriteBytes(file, bytes));
        // The stream decoder must not produce a picture, and a load must refuse the file with the
        // previous picture kept.
        QVERIFY(Streamed(file).status != DecodeOutcome::Decoded);
        VerifyRefused(file);
    }

    // The two cores against one thread: the same pixels, the progress told
    // on the decoding thread alone, to the file's end.
    void pipelinedAsOneThread_data() {
        QTest::addColumn<KapFileWriter>("writer");
        QTest::addColumn<QSize>("size");
        QTest::newRow("small") << Writer(6) << QSize(301, 7);
        QTest::newRow("tall, more rows than the ring holds") << Writer() << QSize(200, 17000);
        QTest::newRow("wide, shrunk") << Writer(4) << QSize(10001, 300);
        KapFileWriter w = Writer(3);
        w.No1 = true;
        w.RowIndex = false;
        QTest::newRow("tall NO1 without row index") << w << QSize(150, 9000);
    }
    void pipelinedAsOneThread() {
        QFETCH(KapFileWriter, writer);
        QFETCH(QSize, size);
        const QString file = Path("piped.kap");
        QVERIFY(!Written(writer, size, file).isEmpty());
        const StreamOutcome single = Streamed(file);
        QCOMPARE(single.status, DecodeOutcome::Decoded);
        const Piped piped = Pipelined(file);
        QCOMPARE(piped.outcome.status, DecodeOutcome::Decoded);
        QCOMPARE(piped.outcome.image, single.image);
        QVERIFY(piped.toldOnThisThreadOnly);
        // Progress reported through the final byte of the file.
        QCOMPARE(piped.lastTold, QFileInfo(file).size());
    }

    // A decode on two cores that ends early, the worker's side or the
    // taker's: the same outcome as on one thread (the previous picture kept
    // when that fails), and no thread left running.
    void pipelineStopsCleanly_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray tall = Written(Writer(), QSize(200, 3000), Path("tall.kap"));
        QVERIFY(!tall.isEmpty());
        QTest::newRow("whole") << tall;
        QTest::newRow("cut short half-way") << tall.first(tall.size() / 2);
        // Overwrites the first two bytes of row 1500 of 3000.
        QTest::newRow("a row's number wrong half-way")
            << Patched(tall, RowStart(tall, 1500), "\x81\x81");
        // From two bytes into row 1500, bytes of 0xff a third of the file long.
        QTest::newRow("a run's count going on from half-way")
            << Patched(tall, RowStart(tall, 1500) + 2, QByteArray(tall.size() / 3, '\xff'));
    }
    void pipelineStopsCleanly() {
        QFETCH(QByteArray, bytes);
        // The single-thread reference reads from memory, so the file written next is only for the
        // load.
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const StreamOutcome single = Streamed(buffer);
        const QString file = Path("stopped.kap");
        QVERIFY(WriteBytes(file, bytes));
        // Counted before loading and compared after, so any worker thread must be gone by the time
        // Load returns.
        const int threads = ProcessStatus::Threads();
        // The single-thread outcome decides what is required: its image on success, a refusal
        // otherwise.
        if (single.status == DecodeOutcome::Decoded) {
            TBitmap bitmap;
            const Outcome outcome = Load(bitmap, file);
            QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.message));
            QCOMPARE(bitmap.Image(), single.image);
        } else {
            VerifyRefused(file);
        }
        QCOMPARE(ProcessStatus::Threads(), threads);
    }

    // Larger than the kept size on a side: the area average of the source,
    // exactly as the shrinker makes it from the source's rows.
    void largeChartIsTheAreaAverage_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("9000 x 300") << QSize(9000, 300);
        QTest::newRow("300 x 9000") << QSize(300, 9000);
        QTest::newRow("20000 x 60, over twice") << QSize(20000, 60);
    }
    void largeChartIsTheAreaAverage() {
        QFETCH(QSize, size);
        const KapFileWriter writer = Writer(5);
        const QString file = Path("large.kap");
        QVERIFY(!Written(writer, size, file).isEmpty());
        TBitmap bitmap;
        const Outcome loaded = Load(bitmap, file);
        QVERIFY2(loaded.failure.isEmpty(), qPrintable(loaded.message));
        // The loaded image has the shrunk size and exactly the expected pixels.
        QCOMPARE(bitmap.Image().size(), PictureSize::Shrunk(size));
        QCOMPARE(bitmap.Image(), Expected(writer, size, ChartIndexes(size.width(), 5, false)));
    }

    void mutatedChartsNeitherCrashNorHang() {
        // Random damage to small charts: each loads or fails, soon. The
        // fuzzer does this better; this keeps the easy cases from coming back.
        QRandomGenerator random(20270113);
        KapFileWriter plain = Writer(), no1 = Writer(4), bare = Writer(2);
        no1.No1 = true;
        bare.RowIndex = false;
        bare.CrLf = false;
        const QString file = Path("mutated.kap");
        Mutations counts;
        // A plain chart, a 4-bit NO1 chart, and a 2-bit chart with LF line ends and no row index.
        for (const KapFileWriter& writer : {plain, no1, bare}) {
            const QByteArray original = Written(writer, QSize(37, 23), file);
            QVERIFY(!original.isEmpty());
            // Any text back fails the test and is shown in its report; counts add up over the
            // three charts.
            QCOMPARE(LoadMutated(original, file, 200, random, counts), QString());
        }
        qInfo("%d loaded, %d failed", counts.loaded, counts.failed);
    }
};

// QTEST_MAIN, not the appless form, creates the application object the bitmap loads run under.
QTEST_MAIN(KapTest)
#include "tst_kap.moc"
