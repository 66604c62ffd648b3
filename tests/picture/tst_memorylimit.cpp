#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "PictureFiles.h"
#include "ProcessMemory.h"
#include "StreamTestPictures.h"
#include "TiffFileWriter.h"

using namespace PictureFiles;

// Memory that runs out during a load, wherever it runs out, ends the load as
// any other failure does: the loading message, the previous picture kept, no
// thread left behind. Each load runs in a process of its own
// (picture_load_probe) under a limit of address space, walked across
// everything the load takes.
class MemoryLimitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
#ifndef Q_OS_LINUX
        QSKIP("the address space is limited with setrlimit, which only Linux has here");
#endif
        if (ProcessMemory::Sanitized())
            QSKIP("AddressSanitizer reserves far more address space than any limit here allows");
    }

    void runningOutEndsAsLoadingFailure_data() {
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
            probe.start(QStringLiteral(TIDEMARK_LOAD_PROBE), {path, QString::number(megabytes)});
            QVERIFY(probe.waitForFinished(60000));
            const QString at = QStringLiteral("%1 MB more: ").arg(megabytes);
            QVERIFY2(
                probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
                qPrintable(at + QStringLiteral("the probe crashed or gave up (%1): %2")
                                    .arg(probe.exitCode())
                                    .arg(QString::fromLocal8Bit(probe.readAllStandardError()))));
            QStringList lines =
                QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed().split('\n');
            QVERIFY2(lines.size() >= 2, qPrintable(at + lines.join(' ')));
            const QStringList threads = lines.takeLast().split(' ');
            QVERIFY2(
                threads.size() == 3 && threads[1] == threads[2],
                qPrintable(at + QStringLiteral("threads before and after: ") + threads.join(' ')));
            const QString outcome = lines.join('\n');
            if (outcome == QStringLiteral("loaded 8192x5461")) {
                ++loads;
                continue;
            }
            QVERIFY2(outcome == failed, qPrintable(at + outcome));
        }
        // The walk reached memory enough to load.
        QVERIFY(loads > 0);
    }
};

QTEST_GUILESS_MAIN(MemoryLimitTest)
#include "tst_memorylimit.moc"
