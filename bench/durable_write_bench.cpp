// Writes that must reach the disk before they take their name, at the sizes the bounds allow: opening a
// vpjz of 100,000 small entries (unpacked as opening keeps it, then read), and writing the recovery copy
// of an edited package of 99,990 files, as the program does when the session ends (SIGTERM), after an
// open and after a save. And what decides how files are flushed: a flush per file against one of the
// whole file system, by the number of files, beside another program's pending writes or not.
// Run: TZ=Europe/Berlin QT_QPA_PLATFORM=offscreen ./build/bench/durable_write_bench
#include <benchmark/benchmark.h>

#include "PackageOfFiles.h"

#include "document/VLDocument.h"
#include "document/ZipArchive.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <zlib.h>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

using benchplan::packageOfFiles;

// A zip of stored entries with a zip64 end record, so that it may list more than 65,535 of them.
class StoredZip
{
public:
    void add(const QByteArray &name, const QByteArray &data)
    {
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        const quint32 offset = quint32(m_body.size());
        // 2024-01-01, 00:00 in MS-DOS form.
        const quint16 time = 0;
        const quint16 date = quint16(((2024 - 1980) << 9) | (1 << 5) | 1);
        put32(m_body, 0x04034b50);
        for (quint16 field : {quint16(20), quint16(0), quint16(0), time, date})
            put16(m_body, field);
        for (quint32 field : {crc, quint32(data.size()), quint32(data.size())})
            put32(m_body, field);
        put16(m_body, quint16(name.size()));
        put16(m_body, 0);
        m_body += name;
        m_body += data;

        put32(m_directory, 0x02014b50);
        for (quint16 field : {quint16(20), quint16(20), quint16(0), quint16(0), time, date})
            put16(m_directory, field);
        for (quint32 field : {crc, quint32(data.size()), quint32(data.size())})
            put32(m_directory, field);
        for (quint16 field : {quint16(name.size()), quint16(0), quint16(0), quint16(0), quint16(0)})
            put16(m_directory, field);
        put32(m_directory, 0);
        put32(m_directory, offset);
        m_directory += name;
        ++m_count;
    }

    bool write(const QString &path) const
    {
        QByteArray end;
        const quint64 directoryAt = quint64(m_body.size());
        const quint64 recordAt = directoryAt + quint64(m_directory.size());
        put32(end, 0x06064b50);
        put64(end, 44);
        put16(end, 45);
        put16(end, 45);
        put32(end, 0);
        put32(end, 0);
        for (quint64 field : {m_count, m_count, quint64(m_directory.size()), directoryAt})
            put64(end, field);
        put32(end, 0x07064b50);
        put32(end, 0);
        put64(end, recordAt);
        put32(end, 1);
        put32(end, 0x06054b50);
        for (quint16 field : {quint16(0), quint16(0), quint16(0xffff), quint16(0xffff)})
            put16(end, field);
        put32(end, quint32(m_directory.size()));
        put32(end, quint32(directoryAt));
        put16(end, 0);
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(m_body) == m_body.size()
            && file.write(m_directory) == m_directory.size() && file.write(end) == end.size();
    }

private:
    static void put16(QByteArray &out, quint16 value)
    {
        const quint16 little = qToLittleEndian(value);
        out.append(reinterpret_cast<const char *>(&little), sizeof little);
    }
    static void put32(QByteArray &out, quint32 value)
    {
        const quint32 little = qToLittleEndian(value);
        out.append(reinterpret_cast<const char *>(&little), sizeof little);
    }
    static void put64(QByteArray &out, quint64 value)
    {
        const quint64 little = qToLittleEndian(value);
        out.append(reinterpret_cast<const char *>(&little), sizeof little);
    }

    QByteArray m_body;
    QByteArray m_directory;
    quint64 m_count = 0;
};

// A vpjz of a package of `files` files, 100,000 at most as an archive may hold.
QString archiveOfFiles(const QString &folder, int files)
{
    const QString package = packageOfFiles(folder, files);
    if (package.isEmpty())
        return {};
    StoredZip zip;
    for (const QString &relative : ZipArchive::regularFilesBelow(package)) {
        QFile in(QDir(package).filePath(relative));
        if (!in.open(QIODevice::ReadOnly))
            return {};
        zip.add(relative.toUtf8(), in.readAll());
    }
    QDir(package).removeRecursively();
    const QString archive = folder + QStringLiteral("/Many.vpjz");
    return zip.write(archive) ? archive : QString();
}

void edit(VLDocument &document, int round)
{
    document.undoManager();
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"), QVariant(), &document);
    document.project()->setNotes(QStringLiteral("edit %1").arg(round));
}

// Unpacked as opening a vpjz keeps it (made durable before it takes its name), then read.
void BM_OpenArchiveOfManyEntries(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString archive = archiveOfFiles(dir.path(), int(state.range(0)));
    if (archive.isEmpty()) {
        state.SkipWithError("the archive could not be made");
        return;
    }
    ZipLimits limits;
    limits.durable = true;
    int round = 0;
    for (auto _ : state) {
        const QString target = dir.filePath(QStringLiteral("Unpacked%1.vpj").arg(round++));
        QString error;
        VLDocument opened;
        if (!ZipArchive::unpackToFolder(archive, target, &error, limits) || !opened.readFromURL(target, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["entries"] = double(state.range(0));
}

// The package opened and edited; each round edits again and writes the copy as the end of the session
// does, over the copy the round before left (as the autosave a few seconds after an edit leaves one).
// With `savedFirst`, the program saves over the package once before the rounds.
void recoveryCopyRounds(benchmark::State &state, bool savedFirst)
{
    QTemporaryDir dir;
    const QString package = packageOfFiles(dir.path(), int(state.range(0)));
    VLDocument document;
    QString error;
    if (package.isEmpty() || !document.readFromURL(package, &error)) {
        state.SkipWithError(package.isEmpty() ? "the package could not be made" : qPrintable(error));
        return;
    }
    if (savedFirst) {
        edit(document, 0);
        if (!document.saveDocument(&error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    QDir().mkpath(dir.filePath(QStringLiteral("Recovery/session")));
    document.setRecoveryURL(dir.filePath(QStringLiteral("Recovery/session/Untitled-1.vpj")));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        edit(document, ++round);
        state.ResumeTiming();
        if (!document.autosave()) {
            state.SkipWithError("the recovery copy was not written");
            break;
        }
    }
    state.counters["files"] = double(state.range(0));
}

void BM_RecoveryCopyOfManyFiles(benchmark::State &state)
{
    recoveryCopyRounds(state, false);
}

// The package opened and saved once (the program saves over it), then each round edits and writes the
// copy: what the save wrote and the document still holds is linked as what was read is.
void BM_RecoveryCopyAfterSave(benchmark::State &state)
{
    recoveryCopyRounds(state, true);
}

// Each round writes `files` small files (as a save of that many does) and flushes them: each in turn
// (fdatasync) or the whole file system at once (syncfs); with `pendingMegabytes`, after another
// program wrote that much to a file of its own on the same file system and flushed nothing.
void BM_FlushFiles(benchmark::State &state)
{
    const int files = int(state.range(0));
    const bool eachFile = state.range(1) == 0;
    const qint64 pending = state.range(2) << 20;
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray line("a line of a file of the save\n");
    const QByteArray block(1 << 20, 'x');
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(dir.filePath(QStringLiteral("other%1").arg(round - 1)));
        ::sync();
        if (pending > 0) {
            QFile other(dir.filePath(QStringLiteral("other%1").arg(round)));
            if (!other.open(QIODevice::WriteOnly))
                break;
            for (qint64 written = 0; written < pending; written += block.size())
                other.write(block);
        }
        std::vector<QByteArray> paths;
        for (int i = 0; i < files; ++i) {
            paths.push_back(folder + "/file" + QByteArray::number(round) + '-' + QByteArray::number(i));
            const int descriptor = ::open(paths.back().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (descriptor < 0 || ::write(descriptor, line.constData(), size_t(line.size())) != line.size()) {
                state.SkipWithError("a file could not be written");
                return;
            }
            ::close(descriptor);
        }
        ++round;
        state.ResumeTiming();
        bool flushed = true;
        if (eachFile) {
            for (const QByteArray &path : paths) {
                const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
                flushed = descriptor >= 0 && ::fdatasync(descriptor) == 0 && flushed;
                ::close(descriptor);
            }
        } else {
            const int descriptor = ::open(folder.constData(), O_RDONLY | O_CLOEXEC);
            flushed = descriptor >= 0 && ::syncfs(descriptor) == 0;
            ::close(descriptor);
        }
        if (!flushed) {
            state.SkipWithError("the flush failed");
            break;
        }
    }
    state.counters["files"] = double(files);
}

} // namespace

void flushCases(benchmark::internal::Benchmark *bench)
{
    bench->ArgNames({"files", "syncfs", "pendingMB"});
    for (const int files : {8, 32, 64, 128, 512}) {
        for (const int syncfs : {0, 1})
            bench->Args({files, syncfs, 0});
    }
    for (const int files : {8, 64}) {
        for (const int syncfs : {0, 1})
            bench->Args({files, syncfs, 256});
    }
}

BENCHMARK(BM_FlushFiles)->Apply(flushCases)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenArchiveOfManyEntries)->Arg(100000)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_RecoveryCopyOfManyFiles)->Arg(99990)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RecoveryCopyAfterSave)->Arg(99990)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
