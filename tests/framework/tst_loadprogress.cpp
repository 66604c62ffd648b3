/*
 * Writes one large noise PNG and checks the progress a picture load shows. The timing rule in
 * TLoadProgress::Due is tested on its own. On a test window, each shown fraction must come with a
 * wait cursor and a repaint while the ellipse stays put, and cursor and indicator must be gone
 * when the load returns. A second load must leave the picture and window as the first did, and a
 * failed load must clear everything too. The load tests set TLoadProgress::DelayMs to zero around
 * the call and wrap the image's OnLoadProgress handler, still calling the original.
 */
#include <QCursor>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include "PictureFiles.h"
#include "TestWindow.h"
#include "framework/stock/TLoadProgress.h"
#include "framework/window/TFormView.h"

using namespace PictureFiles;

namespace {

// Counts the paints a widget gets, however they reach it.
struct PaintCounter : QObject {
    // Paint events seen so far; the load test reads it before and after each progress call to see
    // that a repaint came inside that call.
    int paints = 0;
    // Returning false consumes nothing, so every event, paints included, still reaches the widget.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

// A long load of a picture file shows a busy pointer and how far it has
// come, and leaves nothing of that behind; nothing else happens meanwhile.
class LoadProgressTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Path of the noise PNG written once in initTestCase and shared by the load tests; it lives in
    // dir_ and goes with it.
    QString big_;

private slots:
    void initTestCase() {
        // Noise doesn't compress: the rows take a while to come.
        QImage noise(2400, 1600, QImage::Format_RGB32);
        auto* random = QRandomGenerator::global();
        // fillRange writes width 32-bit words per scan line, one per RGB32 pixel, so every pixel
        // gets random bits.
        for (int y = 0; y < noise.height(); ++y)
            random->fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
        big_ = dir_.filePath(QStringLiteral("big.png"));
        // A failure in initTestCase stops the whole test case, so no later test runs without the
        // file.
        QVERIFY(Write(big_, noise, "png"));
    }

    // Rows trace the rule: with nothing shown yet (lastShown -1) a show needs 500 ms, so 499 no
    // and 500 yes; then 40 ms since the last, so 530 after 500 no and 540 yes; the end shows only
    // once something has, so 120 with nothing shown no, 501 after 500 yes although only 1 ms on.
    void shownAfterADelayThenPaced_data() {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<qint64>("lastShown");
        QTest::addColumn<bool>("atEnd");
        QTest::addColumn<bool>("due");
        QTest::newRow("a short load shows nothing") << qint64(499) << qint64(-1) << false << false;
        QTest::newRow("nor its end") << qint64(120) << qint64(-1) << true << false;
        QTest::newRow("shown once half a second has gone")
            << qint64(500) << qint64(-1) << false << true;
        QTest::newRow("not again at once") << qint64(530) << qint64(500) << false << false;
        QTest::newRow("again 40 ms on") << qint64(540) << qint64(500) << false << true;
        QTest::newRow("the end always") << qint64(501) << qint64(500) << true << true;
    }
    void shownAfterADelayThenPaced() {
        QFETCH(qint64, elapsed);
        QFETCH(qint64, lastShown);
        QFETCH(bool, atEnd);
        QFETCH(bool, due);
        QCOMPARE(TLoadProgress::Due(elapsed, lastShown, atEnd), due);
    }

    void longLoadShowsHowFarItHasCome() {
        TestWindow w;
        TForm1& f = w.form();
        // Steps fall due all through the load: none may come during it.
        f.Timer1->SetInterval(5);
        f.Switch1->SetIsChecked(true);
        const QPointF start = f.Ellipse1->Position.Point();
        PaintCounter counter;
        w.viewport()->installEventFilter(&counter);

        QList<double> shown;
        bool busy = true, painted = true, stayed = true;
        // Keeps the installed handler so the wrapper still shows each fraction before checking
        // what it left.
        const auto show = f.Image1->MultiResBitmap().OnLoadProgress;
        f.Image1->MultiResBitmap().OnLoadProgress = [&](double fraction) {
            const int before = counter.paints;
            show(fraction);
            // A negative fraction is the clearing call, after which the cursor is gone and
            // LoadProgress reads -1, so it is not checked as a shown step.
            if (fraction < 0) return;
            shown << fraction;
            busy &= QGuiApplication::overrideCursor() &&
                    QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
            // The repaint must happen within the call, not later, and the image must report the
            // very fraction just shown.
            painted &= counter.paints > before && f.Image1->LoadProgress() == fraction;
            stayed &= f.Ellipse1->Position.Point() == start;
        };
        // exchange zeroes the delay so steps show however fast the load is, and hands back the old
        // value to restore straight after.
        const qint64 delay = std::exchange(TLoadProgress::DelayMs, 0);
        f.Image1->Bitmap().LoadFromFile(big_);
        TLoadProgress::DelayMs = delay;

        // At least two steps, in nondecreasing order, the last exactly 1.0.
        QVERIFY(shown.size() >= 2);
        QVERIFY(std::is_sorted(shown.begin(), shown.end()));
        QCOMPARE(shown.last(), 1.0);
        QVERIFY(busy);
        QVERIFY(painted);
        QVERIFY(stayed);
        QCOMPARE(f.Ellipse1->Position.Point(), start);
        // All of it gone with the load; the voyage goes on.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(f.Image1->LoadProgress(), -1.0);
        // QTRY_VERIFY spins the event loop until its timeout, so the timer's steps resume after
        // the load.
        QTRY_VERIFY(f.Ellipse1->Position.Point() != start);
    }

    // Grabs the image and the viewport after a load with progress shown, then loads again with the
    // usual delay restored, and requires both to be identical.
    void theWindowAfterwardsIsAsWithoutIt() {
        TestWindow w;
        TForm1& f = w.form();
        const qint64 delay = std::exchange(TLoadProgress::DelayMs, 0);
        f.Image1->Bitmap().LoadFromFile(big_);
        TLoadProgress::DelayMs = delay;
        QVERIFY(w.boxes.empty());
        const QImage withIndicator = f.Image1->Bitmap().Image();
        // Lets pending repaints land before the viewport is grabbed.
        QCoreApplication::processEvents();
        const QImage windowWith = w.viewport()->grab().toImage();

        f.Image1->Bitmap().LoadFromFile(big_);
        QCoreApplication::processEvents();
        QCOMPARE(f.Image1->Bitmap().Image(), withIndicator);
        QCOMPARE(w.viewport()->grab().toImage(), windowWith);
    }

    void aFailedLoadLeavesNothingEither() {
        TestWindow w;
        TForm1& f = w.form();
        const QString cut = dir_.filePath(QStringLiteral("cut.png"));
        QFile whole(big_);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        // The first three quarters of the noise PNG: a file that starts loading and fails part
        // way, so progress is shown before the failure.
        QVERIFY(WriteBytes(cut, whole.read(whole.size() * 3 / 4)));
        int shown = 0;
        const auto show = f.Image1->MultiResBitmap().OnLoadProgress;
        f.Image1->MultiResBitmap().OnLoadProgress = [&](double fraction) {
            shown += fraction >= 0;
            show(fraction);
        };
        const QImage before = f.Image1->Bitmap().Image();
        const qint64 delay = std::exchange(TLoadProgress::DelayMs, 0);
        const Outcome outcome = Load(f.Image1->Bitmap(), cut);
        TLoadProgress::DelayMs = delay;
        QCOMPARE(outcome.failure, QStringLiteral("EBitmapLoadingFailed"));
        QVERIFY(shown > 0);
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(f.Image1->LoadProgress(), -1.0);
        // An equal cacheKey means the same image data, not a copy with equal pixels, so the failed
        // load left the previous image untouched.
        QCOMPARE(f.Image1->Bitmap().Image().cacheKey(), before.cacheKey());
    }
};

QTEST_MAIN(LoadProgressTest)
#include "tst_loadprogress.moc"
