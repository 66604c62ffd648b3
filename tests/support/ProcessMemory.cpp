/*
 * Reports how much memory the process holds and whether a sanitizer is built in, with every choice
 * made at compile time. Resident reads Linux's /proc/self/statm, and HeapInUse asks
 * AddressSanitizer's allocator or glibc's mallinfo2; on other systems both return -1.
 * TIDEMARK_ASAN and TIDEMARK_TSAN are set from GCC's __SANITIZE_* macros or from Clang's
 * __has_feature.
 */
#include "ProcessMemory.h"

#include <QFile>
#include <QtGlobal>
#ifdef Q_OS_LINUX
#include <malloc.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define TIDEMARK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIDEMARK_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define TIDEMARK_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TIDEMARK_TSAN 1
#endif
#endif

#ifdef TIDEMARK_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace ProcessMemory {

qint64 Resident() {
#ifndef Q_OS_LINUX
    return -1;
#else
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2) return -1;
    // statm's second field counts resident pages, so 2500 pages at 4096 bytes each gives
    // 10,240,000.
    return fields[1].toLongLong() * sysconf(_SC_PAGESIZE);
#endif
}

qint64 HeapInUse() {
#if defined(TIDEMARK_ASAN)
    return qint64(__sanitizer_get_current_allocated_bytes());
#elif defined(Q_OS_LINUX)
    const struct mallinfo2 info = mallinfo2();
    // uordblks counts bytes in use from the arenas and hblkhd bytes in mmap'ed blocks; together
    // they make all live allocations.
    return qint64(info.uordblks + info.hblkhd);
#else
    return -1;
#endif
}

bool Sanitized() {
#if defined(TIDEMARK_ASAN) || defined(TIDEMARK_TSAN)
    return true;
#else
    return false;
#endif
}

bool ThreadSanitized() {
#ifdef TIDEMARK_TSAN
    return true;
#else
    return false;
#endif
}

}  // namespace ProcessMemory
