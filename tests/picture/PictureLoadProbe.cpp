// Loads one picture file into a picture that holds another, the way the
// open button does, in a process of its own, and prints how the load ended:
// "loaded WIDTHxHEIGHT" and "pixels HASH", or "failed: " and the text the
// error box would show, then "kept" when a failed load left the previous
// picture as it was; "threads N M", the threads before and after the load
// (-1 where not counted), and "peak MB", the resident memory at its peak
// above what the process held before the load.
//   picture_load_probe FILE [--limit MEGABYTES]
// --limit holds the address space to what the process uses already plus
// that many megabytes (Linux only: setrlimit's).

#include <QApplication>
#include <QCryptographicHash>
#include <cstdio>
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

#include "ProcessStatus.h"
#include "framework/stock/TBitmap.h"
#include "framework/window/TApplication.h"

namespace {

bool Limit(qint64 extraMB) {
#ifdef Q_OS_LINUX
    const rlim_t limit = rlim_t(ProcessStatus::KiB("VmSize:") << 10) + rlim_t(extraMB << 20);
    const rlimit limits{extraMB < 0 ? RLIM_INFINITY : limit, RLIM_INFINITY};
    return setrlimit(RLIMIT_AS, &limits) == 0;
#else
    return extraMB < 0;
#endif
}

QByteArray PixelHash(const QImage& image) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
                                    qsizetype(image.width()) * 4));
    return hash.result().toHex().left(16);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2 && !(arguments.size() == 4 && arguments[2] == "--limit")) return 2;
    QImage previous(3, 2, QImage::Format_ARGB32_Premultiplied);
    previous.fill(qRgb(12, 34, 56));
    TBitmap bitmap(previous);
    const int threadsBefore = ProcessStatus::Threads();
    const qint64 residentBefore = ProcessStatus::KiB("VmRSS:");
    if (arguments.size() == 4 && !Limit(arguments[3].toLongLong())) return 3;
    QString outcome;
    try {
        bitmap.LoadFromFile(arguments[1]);
        outcome = QStringLiteral("loaded %1x%2\npixels %3")
                      .arg(bitmap.Image().width())
                      .arg(bitmap.Image().height())
                      .arg(QString::fromLatin1(PixelHash(bitmap.Image())));
    } catch (...) {
        outcome = QStringLiteral("failed: ") +
                  TApplication::ErrorText(std::current_exception()).value_or(QString());
        if (bitmap.Image() == previous) outcome += QStringLiteral("\nkept");
    }
    Limit(-1);
    std::printf("%s\nthreads %d %d\npeak %.1f\n", qPrintable(outcome), threadsBefore,
                ProcessStatus::Threads(),
                double(ProcessStatus::KiB("VmHWM:") - residentBefore) / 1024);
    return 0;
}
