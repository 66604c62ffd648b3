#include <tiffio.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "PictureFiles.h"
#include "ProcessStatus.h"
#include "StreamDecoding.h"
#include "StreamTestPictures.h"
#include "framework/stock/TBitmap.h"
#include "picture/rows/RowConversion.h"

using namespace PictureFiles;
using namespace StreamDecoding;
using namespace StreamTestPictures;

Q_DECLARE_METATYPE(StreamTestPictures::TiffPicture)

namespace {

// What a layout's pixels are held to: libtiff's own RGBA reading, except
// where it takes 16-bit samples to 8 bits before it is done with them
// (grey by its high byte, straight alpha premultiplied at 8 bits) or takes
// an unspecified fourth sample for premultiplied alpha. There it is the
// image readers' picture of the same samples laid out plainly (together,
// black as zero), which rounds once at the end and takes that sample for
// straight alpha, as decoding here does.
enum class Reference { Libtiff, Readers };

constexpr int kBlack = PHOTOMETRIC_MINISBLACK, kWhite = PHOTOMETRIC_MINISWHITE,
              kPalette = PHOTOMETRIC_PALETTE, kYcbcr = PHOTOMETRIC_YCBCR,
              kStraight = EXTRASAMPLE_UNASSALPHA, kAssociated = EXTRASAMPLE_ASSOCALPHA,
              kNone = COMPRESSION_NONE, kPackBits = COMPRESSION_PACKBITS,
              kDeflate = COMPRESSION_ADOBE_DEFLATE, kJpeg = COMPRESSION_JPEG,
              kFax3 = COMPRESSION_CCITTFAX3, kFax4 = COMPRESSION_CCITTFAX4,
              kDifferences = PREDICTOR_HORIZONTAL;

QImage ReferenceOf(const TiffPicture& picture, Reference reference, const QString& file,
                   const QString& scratch) {
    if (reference == Reference::Libtiff) return FromLibtiff(file);
    // The readers misread 16-bit samples in planes as samples together.
    TiffPicture plain = picture;
    plain.separatePlanes = false;
    // Rounding is even about the middle: the grey of a sample with white
    // as zero is white less the grey of the same sample with black as zero.
    const bool turnOver = picture.photometric == kWhite;
    if (turnOver) plain.photometric = kBlack;
    if (!WritePicture(plain, scratch)) return {};
    QImage image = FromReaders(scratch);
    if (turnOver) image.invertPixels();
    return image;
}

// Where two pictures first differ, empty when they don't.
QString Difference(const QImage& got, const QImage& want) {
    if (got.size() != want.size())
        return QStringLiteral("%1 x %2, not %3 x %4")
            .arg(got.width())
            .arg(got.height())
            .arg(want.width())
            .arg(want.height());
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            const QRgb a = reinterpret_cast<const QRgb*>(got.constScanLine(y))[x];
            const QRgb b = reinterpret_cast<const QRgb*>(want.constScanLine(y))[x];
            if (a != b)
                return QStringLiteral("(%1, %2): %3, not %4")
                    .arg(x)
                    .arg(y)
                    .arg(a, 8, 16, QChar(u'0'))
                    .arg(b, 8, 16, QChar(u'0'));
        }
    return {};
}

// A file with the data of its middle strip or tile made unreadable: its
// first bytes, where every codec here keeps what it needs first.
bool DamageMiddlePiece(const QString& path) {
    std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"),
                                                TIFFClose);
    if (!tiff) return false;
    const uint32_t pieces =
        TIFFIsTiled(tiff.get()) ? TIFFNumberOfTiles(tiff.get()) : TIFFNumberOfStrips(tiff.get());
    const uint32_t middle = pieces / 2;
    const qint64 offset = qint64(TIFFGetStrileOffset(tiff.get(), middle));
    const qint64 count = qint64(TIFFGetStrileByteCount(tiff.get(), middle));
    tiff.reset();
    QByteArray bytes = ReadAll(path);
    // A single strip is damaged in its middle instead.
    const qint64 at = pieces == 1 ? offset + count / 2 : offset;
    if (count < 16 || at + 64 > bytes.size()) return false;
    std::fill_n(bytes.data() + at, std::min<qint64>(64, count), char(0xFF));
    return WriteBytes(path, bytes);
}

}  // namespace

// TIFF files in the layouts charts come in, GeoTIFF among them, decoded
// row by row on one thread and on two cores: libtiff's pixels, whatever
// the layout; the two cores' the same as one thread's; a damaged strip or
// tile ending both cleanly.
class TiffTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void layoutsAsLibtiffReadsThem_data() {
        QTest::addColumn<TiffPicture>("picture");
        QTest::addColumn<int>("reference");
        auto row = [](const char* name, const TiffPicture& picture,
                      Reference reference = Reference::Libtiff) {
            QTest::newRow(name) << picture << int(reference);
        };
        row("RGB uncompressed", {.compression = kNone});
        row("RGB PackBits", {.compression = kPackBits});
        row("RGB LZW", {});
        row("RGB LZW, differences", {.predictor = kDifferences});
        row("RGB Deflate", {.compression = kDeflate});
        row("RGB Deflate, differences", {.compression = kDeflate, .predictor = kDifferences});
        row("RGB in strips of a row", {.compression = kDeflate, .rowsPerStrip = 1});
        row("RGB tiled, Deflate, differences",
            {.compression = kDeflate, .tiled = true, .predictor = kDifferences});
        row("RGB tiled, one tile", {.compression = kDeflate, .tiled = true, .tileSide = 64});
        row("JPEG YCbCr in strips", {.photometric = kYcbcr, .compression = kJpeg});
        row("JPEG YCbCr in tiles", {.photometric = kYcbcr, .compression = kJpeg, .tiled = true});
        row("RGB in separate planes", {.separatePlanes = true});
        row("RGB in separate planes, tiled, differences", {.compression = kDeflate,
                                                           .tiled = true,
                                                           .separatePlanes = true,
                                                           .predictor = kDifferences});
        row("RGBA in separate planes", {.extraSample = kStraight, .separatePlanes = true});
        row("RGB, 16 bits, in separate planes, tiled",
            {.bits = 16, .tiled = true, .separatePlanes = true});
        row("RGBA", {.extraSample = kStraight});
        row("RGBA premultiplied", {.extraSample = kAssociated});
        row("RGBA, Deflate, differences",
            {.extraSample = kStraight, .compression = kDeflate, .predictor = kDifferences});
        row("RGBA premultiplied, tiled, differences",
            {.extraSample = kAssociated, .tiled = true, .predictor = kDifferences});
        row("RGBA, fourth sample unspecified", {.extraSample = EXTRASAMPLE_UNSPECIFIED},
            Reference::Readers);
        row("RGB, 16 bits", {.bits = 16});
        row("RGB, 16 bits, Deflate, differences",
            {.bits = 16, .compression = kDeflate, .predictor = kDifferences});
        row("RGBA, 16 bits", {.bits = 16, .extraSample = kStraight}, Reference::Readers);
        row("RGBA, 16 bits, premultiplied", {.bits = 16, .extraSample = kAssociated});
        row("RGBA, 16 bits, in separate planes",
            {.bits = 16, .extraSample = kStraight, .separatePlanes = true}, Reference::Readers);
        row("bilevel, Group 3", {.photometric = kBlack, .bits = 1, .compression = kFax3});
        row("bilevel, Group 3, 2D", {.photometric = kBlack,
                                     .bits = 1,
                                     .compression = kFax3,
                                     .group3Options = GROUP3OPT_2DENCODING});
        row("bilevel, Group 4", {.photometric = kBlack, .bits = 1, .compression = kFax4});
        row("bilevel, Group 4, white is zero",
            {.photometric = kWhite, .bits = 1, .compression = kFax4});
        row("bilevel, Group 4, tiled",
            {.photometric = kBlack, .bits = 1, .compression = kFax4, .tiled = true});
        row("bilevel, PackBits", {.photometric = kWhite, .bits = 1, .compression = kPackBits});
        row("grey, 2 bits", {.photometric = kBlack, .bits = 2});
        row("grey, 4 bits", {.photometric = kBlack, .bits = 4});
        row("grey, 4 bits, white is zero, tiled",
            {.photometric = kWhite, .bits = 4, .tiled = true});
        row("grey", {.photometric = kBlack});
        row("grey, white is zero", {.photometric = kWhite});
        row("grey, 16 bits", {.photometric = kBlack, .bits = 16}, Reference::Readers);
        row("grey, 16 bits, white is zero", {.photometric = kWhite, .bits = 16},
            Reference::Readers);
        row("palette, 1 bit", {.photometric = kPalette, .bits = 1});
        row("palette, 2 bits", {.photometric = kPalette, .bits = 2});
        row("palette, 4 bits", {.photometric = kPalette, .bits = 4});
        row("palette, 4 bits, tiled", {.photometric = kPalette, .bits = 4, .tiled = true});
        row("palette", {.photometric = kPalette});
        row("palette, Deflate, differences",
            {.photometric = kPalette, .compression = kDeflate, .predictor = kDifferences});
        row("BigTIFF", {.compression = kDeflate, .bigTiff = true});
        row("BigTIFF, tiled", {.compression = kDeflate, .tiled = true, .bigTiff = true});
        row("GeoTIFF, RGB tiled",
            {.compression = kDeflate, .tiled = true, .predictor = kDifferences, .geoTags = true});
        row("GeoTIFF, palette, 4 bits", {.photometric = kPalette, .bits = 4, .geoTags = true});
        row("GeoTIFF, BigTIFF in separate planes",
            {.separatePlanes = true, .bigTiff = true, .geoTags = true});
        row("two pages", {.twoPages = true});
    }
    void layoutsAsLibtiffReadsThem() {
        QFETCH(TiffPicture, picture);
        QFETCH(int, reference);
        const QString file = dir_.filePath("layout.tif");
        QVERIFY(WritePicture(picture, file));
        QImage expected =
            ReferenceOf(picture, Reference(reference), file, dir_.filePath("reference.tif"));
        QCOMPARE(expected.size(), picture.size);
        // Premultiplied samples above their alpha, which noise makes, are
        // held to it here and left as they are by the references.
        if (picture.extraSample == kAssociated)
            for (int y = 0; y < expected.height(); ++y)
                RowConversion::HoldToAlpha(reinterpret_cast<QRgb*>(expected.scanLine(y)),
                                           expected.width());

        const StreamOutcome one = Streamed(file);
        QCOMPARE(one.status, DecodeOutcome::Decoded);
        QVERIFY2(Difference(one.image, expected).isEmpty(),
                 qPrintable(QStringLiteral("one thread: ") + Difference(one.image, expected)));
        TBitmap bitmap;
        const Outcome loaded = Load(bitmap, file);
        QVERIFY2(loaded.failure.isEmpty(), qPrintable(loaded.message));
        QVERIFY2(Difference(bitmap.Image(), expected).isEmpty(),
                 qPrintable(QStringLiteral("loaded: ") + Difference(bitmap.Image(), expected)));
    }

    // Layouts the readers take: declined before anything is decoded.
    void otherLayoutsGoToTheReaders_data() {
        QTest::addColumn<TiffPicture>("picture");
        QTest::newRow("CMYK") << TiffPicture{.photometric = PHOTOMETRIC_SEPARATED};
    }
    void otherLayoutsGoToTheReaders() {
        QFETCH(TiffPicture, picture);
        const QString file = dir_.filePath("other.tif");
        QVERIFY(WritePicture(picture, file));
        QCOMPARE(Streamed(file).status, DecodeOutcome::Declined);
        QCOMPARE(Pipelined(file).outcome.status, DecodeOutcome::Declined);
        const QImage expected = FromReaders(file);
        QVERIFY(!expected.isNull());
        TBitmap bitmap;
        const Outcome loaded = Load(bitmap, file);
        QVERIFY2(loaded.failure.isEmpty(), qPrintable(loaded.message));
        QCOMPARE(bitmap.Image(), expected);
    }

    // Pictures of many bands, each of many pieces, some shrunk: the two
    // cores give one thread's pixels, and tell the progress on the decoding
    // thread alone, to the end of the file.
    void twoCoresAsOneThread_data() {
        QTest::addColumn<TiffPicture>("picture");
        const QSize large(3000, 1700), wide(10001, 700), planesTooLarge(10001, 1750);
        const std::pair<const char*, TiffPicture> layouts[] = {
            {"strips of 16 rows", {}},
            {"strips of a row, Deflate, differences",
             {.compression = kDeflate, .predictor = kDifferences, .rowsPerStrip = 1}},
            {"tiles of 16", {.compression = kDeflate, .tiled = true}},
            {"tiles of 256, Deflate, differences",
             {.compression = kDeflate, .tiled = true, .predictor = kDifferences, .tileSide = 256}},
            {"separate planes in strips", {.separatePlanes = true}},
            {"separate planes in tiles of 64",
             {.compression = kDeflate, .tiled = true, .separatePlanes = true, .tileSide = 64}},
            {"JPEG tiles", {.photometric = kYcbcr, .compression = kJpeg, .tiled = true}},
            {"RGBA, 16 bits, in separate planes",
             {.bits = 16, .extraSample = kStraight, .separatePlanes = true}},
            {"palette, 4 bits, tiles of 32",
             {.photometric = kPalette, .bits = 4, .tiled = true, .tileSide = 32}},
            {"bilevel, Group 4", {.photometric = kBlack, .bits = 1, .compression = kFax4}},
        };
        for (const auto& [name, layout] : layouts)
            for (const QSize size : {large, wide}) {
                TiffPicture picture = layout;
                picture.size = size;
                QTest::addRow("%s, %d x %d", name, size.width(), size.height()) << picture;
            }
        // Strips too large to decode whole, read a row at a time.
        QTest::newRow("one strip") << TiffPicture{.rowsPerStrip = wide.height(), .size = wide};
        QTest::newRow("separate planes, a strip each")
            << TiffPicture{.separatePlanes = true,
                           .rowsPerStrip = planesTooLarge.height(),
                           .size = planesTooLarge};
    }
    void twoCoresAsOneThread() {
        QFETCH(TiffPicture, picture);
        const QString file = dir_.filePath("large.tif");
        QVERIFY(WritePicture(picture, file));
        const StreamOutcome one = Streamed(file);
        QCOMPARE(one.status, DecodeOutcome::Decoded);
        const Piped two = Pipelined(file);
        QCOMPARE(two.outcome.status, DecodeOutcome::Decoded);
        QVERIFY2(Difference(two.outcome.image, one.image).isEmpty(),
                 qPrintable(Difference(two.outcome.image, one.image)));
        QVERIFY(two.toldOnThisThreadOnly);
        QCOMPARE(two.lastTold, QFileInfo(file).size());
    }

    // A strip or tile that can't be decoded, half-way through: both ways
    // fail, no thread is left running, and loading keeps the previous
    // picture with the loading message.
    void damagedPieceStopsCleanly_data() {
        QTest::addColumn<TiffPicture>("picture");
        const QSize size(2000, 1500);
        QTest::newRow("strips, Deflate") << TiffPicture{.compression = kDeflate, .size = size};
        QTest::newRow("strips, LZW, differences")
            << TiffPicture{.predictor = kDifferences, .size = size};
        QTest::newRow("tiles, Deflate, differences") << TiffPicture{.compression = kDeflate,
                                                                    .tiled = true,
                                                                    .predictor = kDifferences,
                                                                    .tileSide = 128,
                                                                    .size = size};
        QTest::newRow("separate planes in tiles") << TiffPicture{
            .compression = kDeflate, .tiled = true, .separatePlanes = true, .size = size};
        QTest::newRow("one strip") << TiffPicture{
            .compression = kDeflate, .rowsPerStrip = 3000, .size = QSize(3000, 3000)};
    }
    void damagedPieceStopsCleanly() {
        QFETCH(TiffPicture, picture);
        const QString file = dir_.filePath("damaged.tif");
        QVERIFY(WritePicture(picture, file));
        QVERIFY(DamageMiddlePiece(file));
        QCOMPARE(Streamed(file).status, DecodeOutcome::Failed);
        const int threads = ProcessStatus::Threads();
        const Piped two = Pipelined(file);
        QCOMPARE(two.outcome.status, DecodeOutcome::Failed);
        QVERIFY(two.outcome.image.isNull());
        QCOMPARE(ProcessStatus::Threads(), threads);
        const QImage previous = Halves(QSize(3, 2), QImage::Format_ARGB32_Premultiplied);
        TBitmap bitmap(previous);
        const Outcome outcome = Load(bitmap, file);
        QCOMPARE(ProcessStatus::Threads(), threads);
        QCOMPARE(outcome.failure, QStringLiteral("EBitmapLoadingFailed"));
        QCOMPARE(bitmap.Image(), previous);
    }
};

QTEST_MAIN(TiffTest)
#include "tst_tiff.moc"
