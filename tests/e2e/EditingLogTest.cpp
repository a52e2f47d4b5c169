// The real velmora under Xvfb, driven with xdotool: cells of the outline typed in and left with Return,
// Tab and clicks elsewhere log no warning about an editor the outline does not have.
#include "document/VLDocument.h"
#include "model/Project.h"

#include "XvfbRun.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kEditor = QStringLiteral(VELMORA_FIXTURES "/../e2e/edit-cells.sh");

TEST(EndToEnd, CellsTypedAndLeftLogNoForeignEditor)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (const QString missing = e2e::missingDisplay(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_FALSE(xdotool.isEmpty()) << "xdotool is missing: scripts/setup.sh installs it";
    const QString velmora = e2e::velmoraProgram();
    ASSERT_TRUE(QFileInfo(velmora).isExecutable()) << velmora.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("velmora.log"));
    // The script's places on the window are those of this screen.
    const e2e::ScriptRun run = e2e::runScript(dir.path(), QStringLiteral("1600x1000x24"),
                                              {kEditor, velmora, log}, 600000);
    ASSERT_TRUE(run.finished) << "the end-to-end run did not finish";
    ASSERT_TRUE(run.displayStarted) << "no display started: " << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    QFile written(log);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString logged = QString::fromLocal8Bit(written.readAll());
    EXPECT_FALSE(logged.contains(QStringLiteral("closeEditor"))) << logged.toStdString();

    // The typing reached the cells: the recovery copy written as velmora ended holds it.
    QDirIterator copies(dir.filePath(QStringLiteral("home/.local/share")), {QStringLiteral("*.vpj")}, QDir::Dirs,
                        QDirIterator::Subdirectories);
    ASSERT_TRUE(copies.hasNext()) << "no recovery copy was written";
    VLDocument copy;
    QString error;
    ASSERT_TRUE(copy.readFromURL(copies.next(), &error)) << error.toStdString();
    QStringList titles;
    for (const TaskProtocolMTG *task : copy.project()->tasksSortedByPosition(copy.project()->projectTasks()))
        titles << task->title();
    EXPECT_EQ(titles, QStringList({QStringLiteral("Gamma"), QStringLiteral("Beta")}));
}

} // namespace
