// Runs on a display of their own, started together as ctest starts the tests of one program, or as
// two checkouts run their tests at once: each holds a display no other run holds, for as long as it runs.
#include "XvfbRun.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace {

const QString kHolder = QStringLiteral(VELMORA_FIXTURES "/../e2e/hold-display.sh");

TEST(EndToEndDisplay, RunsStartedTogetherEachHoldADisplayOfTheirOwn)
{
    if (const QString missing = e2e::missingDisplay(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) << "xdotool is missing";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString shared = dir.filePath(QStringLiteral("displays"));
    ASSERT_TRUE(QDir().mkpath(shared));

    // Each run a screen of another width: a run that found another's display would read that one's.
    constexpr int kRuns = 6;
    std::vector<std::future<e2e::ScriptRun>> runs;
    for (int index = 0; index < kRuns; ++index) {
        const QString folder = dir.filePath(QStringLiteral("run%1").arg(index));
        const QString screen = QStringLiteral("%1x600x24").arg(800 + 16 * index);
        const QStringList command{kHolder, shared, QString::number(index), QString::number(kRuns)};
        runs.push_back(std::async(std::launch::async, [=] {
            return e2e::runScript(folder, screen, command, 600000);
        }));
    }
    QSet<QString> displays;
    for (int index = 0; index < kRuns; ++index) {
        const e2e::ScriptRun run = runs[index].get();
        SCOPED_TRACE(index);
        ASSERT_TRUE(run.finished);
        EXPECT_TRUE(run.displayStarted) << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        QFile written(shared + QStringLiteral("/%1.display").arg(index));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << run.output.toStdString();
        const QStringList seen = QString::fromLocal8Bit(written.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_EQ(seen.size(), 3);
        displays.insert(seen[0]);
        EXPECT_EQ(seen[1].toInt(), 800 + 16 * index) << "a display another run started";
    }
    EXPECT_EQ(displays.size(), kRuns);
}

} // namespace
