// Loads one picture file into a picture that holds another, the way the
// open button does, in a process of its own whose address space is held to
// what it uses already plus a given number of megabytes, and prints how the
// load ended: "loaded WIDTHxHEIGHT", or "failed: " and the text the error
// box would show. Then "kept" when a failed load left the previous picture
// as it was, and "threads N M": the threads before and after the load.
//   picture_load_probe FILE MEGABYTES
// Linux only: the limit is setrlimit's on the address space.

#include <sys/resource.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "framework/stock/TBitmap.h"
#include "framework/window/TApplication.h"

namespace {

qint64 StatusKiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(strlen(key))).trimmed().split(' ')[0].toLongLong();
    return -1;
}

int Threads() {
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 3) return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    QImage previous(3, 2, QImage::Format_ARGB32_Premultiplied);
    previous.fill(qRgb(12, 34, 56));
    TBitmap bitmap(previous);
    const qint64 extra = QByteArray(argv[2]).toLongLong() << 20;
    const int threadsBefore = Threads();
    const rlimit limit{rlim_t((StatusKiB("VmSize:") << 10) + extra), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return 3;
    QString outcome;
    try {
        bitmap.LoadFromFile(path);
        outcome =
            QStringLiteral("loaded %1x%2").arg(bitmap.Image().width()).arg(bitmap.Image().height());
    } catch (...) {
        outcome = QStringLiteral("failed: ") +
                  TApplication::ErrorText(std::current_exception()).value_or(QString());
        if (bitmap.Image() == previous) outcome += QStringLiteral("\nkept");
    }
    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &none);
    std::printf("%s\nthreads %d %d\n", qPrintable(outcome), threadsBefore, Threads());
    return 0;
}
