#pragma once

// The libFuzzer entry points around a harness: the process gets a Qt core application and a fixed
// time zone and locale once, then each input goes to the harness. A harness answers what went wrong
// beyond crashes (a broken promise of the reader) as text; that text ends the run like a crash.
// The readers' log lines about damaged input are dropped: millions of them would slow the run down.

#include "platform/DateLib.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

inline void velmoraFuzzMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtFatalMsg)
        std::abort();
}

#define VELMORA_FUZZ_ENTRY(harness)                                                                \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                           \
    {                                                                                              \
        qInstallMessageHandler(velmoraFuzzMessages);                                               \
        static int argc = 1;                                                                       \
        static char name[] = "velmora-fuzz";                                                       \
        static char *argv[] = {name, nullptr};                                                     \
        static QCoreApplication application(argc, argv);                                           \
        DateLib::setup(QTimeZone(QByteArrayLiteral("Europe/Berlin")), QLocale::c());               \
        return 0;                                                                                  \
    }                                                                                              \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)                        \
    {                                                                                              \
        const QString broken = harness(QByteArrayView(reinterpret_cast<const char *>(data),        \
                                                      qsizetype(size)));                           \
        if (!broken.isEmpty()) {                                                                   \
            std::fprintf(stderr, "reader broke its promise: %s\n", qPrintable(broken));            \
            std::abort();                                                                          \
        }                                                                                          \
        return 0;                                                                                  \
    }
