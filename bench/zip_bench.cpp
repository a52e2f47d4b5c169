// Writing and unpacking the vpjz of a package of about 10 MB in a few files.
// Run: ./build/bench/zip_bench  (medians over 9 repetitions)

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>

#include "document/ZipArchive.h"

namespace {

// Record-like content: repeated keys with varying numbers, compressing about as archives do.
QByteArray recordLikeData(qsizetype size, unsigned seed)
{
    // A fixed seed yields the same bytes in every run, so the packed size and the work stay
    // comparable.
    std::mt19937 random(seed);
    QByteArray data;
    data.reserve(size + 64);
    qint64 id = 0;
    while (data.size() < size) {
        data += "$class\x01TaskSerializingFactory\x02startDate\x03";
        data += QByteArray::number(qulonglong(random()) % 900000000ull);
        data += "\x04title\x05Task ";
        // The running number starts at 1 and keeps later records from being exact repeats of
        // earlier ones.
        data += QByteArray::number(++id);
        data += "\x06duration\x07";
        // Dividing by 7 mostly gives long fractions: 10 becomes 1.4285714285714286, while 14
        // becomes just 2.
        data += QByteArray::number(double(random() % 100000) / 7.0, 'g', 17);
    }
    // The loop stops after a whole record, so the last one is cut to reach the exact size.
    data.truncate(size);
    return data;
}

QByteArray noise(qsizetype size, unsigned seed)
{
    std::mt19937 random(seed);
    // The bytes start out unset; the loop below fills each of them.
    QByteArray data(size, Qt::Uninitialized);
    for (char &byte : data)
        byte = char(random() & 0xff);
    return data;
}

void write(const QString &path, const QByteArray &data)
{
    // Drops the last part of the path: ".../Bases/Baseline.vbin" makes ".../Bases", with any
    // missing parents.
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
}

struct Package
{
    // Declared first because the two paths below are built from it; its destructor removes the
    // files.
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("Ten Megabytes.vpj"));
    QString archive = dir.filePath(QStringLiteral("Ten Megabytes.vpjz"));

    Package()
    {
        // The four sizes add up to 10,216 KiB, and each file has its own seed so that none repeats
        // another.
        write(folder + "/Project.vbin", recordLikeData(6 * 1024 * 1024, 1));
        write(folder + "/Settings.vbin", recordLikeData(200 * 1024, 2));
        write(folder + "/Bases/Baseline.vbin", recordLikeData(3 * 1024 * 1024, 3));
        write(folder + "/QuickLook/Preview.jpg", noise(800 * 1024, 4)); // a JPEG barely deflates
        // Packed once here as the source for BM_UnpackVpjz; BM_WriteVpjz writes to another name
        // and leaves it alone.
        ZipArchive::packFolder(folder, archive);
    }
};

Package &package()
{
    static Package shared;
    return shared;
}

void BM_WriteVpjz(benchmark::State &state)
{
    Package &p = package();
    const QString target = p.dir.filePath(QStringLiteral("written.vpjz"));
    for (auto _ : state) {
        if (!ZipArchive::packFolder(p.folder, target))
            state.SkipWithError("packing failed");
    }
}
// Wall-clock time is used because waiting for the disk does not show in CPU time.
BENCHMARK(BM_WriteVpjz)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_UnpackVpjz(benchmark::State &state)
{
    Package &p = package();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The count restarts at 1 with each repetition, which works because every round removes
        // its folder afterwards.
        const QString target = p.dir.filePath(QStringLiteral("unpacked/%1.vpj").arg(++round));
        state.ResumeTiming();
        if (!ZipArchive::unpackToFolder(p.archive, target))
            state.SkipWithError("unpacking failed");
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UnpackVpjz)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
