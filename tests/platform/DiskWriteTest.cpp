#include <gtest/gtest.h>

#include "platform/DiskWrite.h"
#include "platform/SizeBound.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString systemText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `bytes` to a new file at `path` through writeAll: the errno it answers.
int writeNewFile(const QString &path, const QByteArray &bytes)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return errno;
    const int code = DiskWrite::writeAll(descriptor, bytes);
    ::close(descriptor);
    return code;
}

} // namespace

// The stand-in for a full disk fills its folder as a disk fills: the bytes that fit are written, the
// write past them fails with the reason given, and a file outside the folder is written whole.
TEST(DiskWrite, AFillingFolderFailsOnlyItsOwnWritesWithTheReasonGiven)
{
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const auto lift = qScopeGuard([] { DiskWrite::setFaultForTesting(QString()); });
    const struct
    {
        const char *name;
        qint64 room;
        int code;
        QList<int> sizes;     // files written one after the other
        QList<int> expected;  // the errno each answers
        QList<int> kept;      // the bytes each holds after
    } cases[] = {
        {"full from the start", 0, ENOSPC, {10}, {ENOSPC}, {0}},
        {"fills part-way through the first file", 100, ENOSPC, {300}, {ENOSPC}, {100}},
        {"the first fits to the byte, the second finds no room", 300, ENOSPC, {300, 1}, {0, ENOSPC}, {300, 0}},
        {"a quota used up", 50, EDQUOT, {40, 40}, {0, EDQUOT}, {40, 10}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DiskWrite::setFaultForTesting(disk, c.room, c.code);
        for (int i = 0; i < c.sizes.size(); ++i) {
            const QString path = disk + QStringLiteral("/file%1").arg(i);
            EXPECT_EQ(writeNewFile(path, QByteArray(c.sizes.at(i), 'x')), c.expected.at(i)) << i;
            EXPECT_EQ(readAll(path).size(), c.kept.at(i)) << i;
        }
        const QString outside = dir.filePath(QStringLiteral("settings.ini"));
        EXPECT_EQ(writeNewFile(outside, QByteArray(4096, 's')), 0);
        EXPECT_EQ(readAll(outside).size(), 4096);
        DiskWrite::setFaultForTesting(QString());
        EXPECT_EQ(writeNewFile(disk + QStringLiteral("/after"), QByteArray(4096, 'a')), 0) << "room again";
    }
}

// A writer that takes a device (the PDF writer) hears of the failure, and the device keeps the reason:
// a full device at once, or a disk that fills part-way through many small writes.
TEST(DiskWrite, TheDeviceKeepsTheReasonOfTheWriteThatFailed)
{
    QTemporaryDir dir;
    const auto lift = qScopeGuard([] { DiskWrite::setFaultForTesting(QString()); });
    {
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(full, 0);
        DiskWrite::Device device(full);
        device.write(QByteArray(10, 'x'));
        EXPECT_FALSE(device.finish());
        EXPECT_EQ(device.reason(), systemText(ENOSPC));
        EXPECT_EQ(device.errorString(), systemText(ENOSPC));
        ::close(full);
    }
    DiskWrite::setFaultForTesting(dir.path(), 1000 * 1000);
    const QString path = dir.filePath(QStringLiteral("pages.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    DiskWrite::Device device(file.handle());
    const QByteArray line(100, 'l');
    qint64 refused = 0;
    for (int i = 0; i < 20000; ++i)
        refused += device.write(line) < 0 ? 1 : 0;
    EXPECT_FALSE(device.finish());
    EXPECT_GT(refused, 0) << "the writer hears of it";
    EXPECT_EQ(device.reason(), systemText(ENOSPC));
}

// A size past its bound is told so that the two figures differ: rounded where rounding keeps them
// apart, in exact bytes where it would show them equal.
TEST(SizeBound, TheFiguresShowTheDifference)
{
    const QLocale locale;
    const auto bytes = [&](qint64 n) { return QStringLiteral("%1 bytes").arg(locale.toString(n)); };
    const qint64 kib = 1024;
    const qint64 mib = kib * 1024;
    const qint64 gib = mib * 1024;
    const struct
    {
        const char *name;
        qint64 size;
        qint64 bound;
        QString size_text;
        QString bound_text;
    } cases[] = {
        {"one byte over 256 MiB", 256 * mib + 1, 256 * mib, bytes(256 * mib + 1), bytes(256 * mib)},
        {"one byte over 1 KiB", kib + 1, kib, bytes(kib + 1), bytes(kib)},
        {"one byte over 2 GiB", 2 * gib + 1, 2 * gib, bytes(2 * gib + 1), bytes(2 * gib)},
        {"far over", 300 * mib, 256 * mib, locale.formattedDataSize(300 * mib), locale.formattedDataSize(256 * mib)},
        {"into the next unit", 3 * gib, 256 * mib, locale.formattedDataSize(3 * gib), locale.formattedDataSize(256 * mib)},
        {"small sizes are bytes already", 20, 16, locale.formattedDataSize(20), locale.formattedDataSize(16)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SizeBound::Texts texts = SizeBound::texts(c.size, c.bound);
        EXPECT_EQ(texts.size, c.size_text);
        EXPECT_EQ(texts.bound, c.bound_text);
        EXPECT_NE(texts.size, texts.bound);
    }
}
