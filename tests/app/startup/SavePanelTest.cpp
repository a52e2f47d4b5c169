/*
 * Drives the package save dialog without a person at it: the tests point it at a temporary folder,
 * type a name and call accept(), with the dialog's callbacks replaced by counters. What comes out
 * is read from the result, the chosen path and the number of questions. A package is itself a
 * folder on disk, so the cases tell a folder that is a document from one that is only a place to
 * go.
 */
#include "app/startup/ShellPanels.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SavePanel, TakesAPackageForOneFileAndNeverSavesInsideOne)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Plan.vpj"));
    // Making Bases also makes Plan.vpj above it, so the package exists as a folder with something
    // inside.
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/Bases")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Folder"))));
    struct Case
    {
        const char *what;
        QString typed;
        bool replace;
        QString chosen; // empty: the panel stays open
        int questions;
        int refusals;
    };
    const QList<Case> cases = {
        {"an existing package, replaced", QStringLiteral("Plan.vpj"), true, package, 1, 0},
        {"an existing package by its bare name", QStringLiteral("Plan"), true, package, 1, 0},
        {"an existing package, kept", QStringLiteral("Plan.vpj"), false, QString(), 1, 0},
        {"a new name", QStringLiteral("New"), true, dir.filePath(QStringLiteral("New.vpj")), 0, 0},
        {"a name inside a package", package + QStringLiteral("/Inner.vpj"), true, QString(), 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PackageSaveDialog dialog(nullptr, QStringLiteral("Untitled"));
        int questions = 0;
        int refusals = 0;
        dialog.confirmReplace = [&](const QString &) { ++questions; return c.replace; };
        dialog.refuse = [&](const QString &) { ++refusals; };
        dialog.setDirectory(dir.path());
        dialog.selectFile(c.typed);
        dialog.accept();
        // Rejected is also the result of a dialog that has not finished, so a panel still open
        // reads as Rejected here.
        EXPECT_EQ(dialog.result(), c.chosen.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(dialog.chosenPath(), c.chosen);
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(refusals, c.refusals);
    }

    // Opening the package in the list does not step into it: it is chosen, after the question.
    PackageSaveDialog dialog(nullptr, QStringLiteral("Untitled"));
    int questions = 0;
    dialog.confirmReplace = [&](const QString &) { ++questions; return true; };
    dialog.setDirectory(dir.path());
    // Stands in for the file list, which emits this when a folder is opened.
    emit dialog.directoryEntered(package);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(dialog.chosenPath(), package);
    EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(dir.path()).absolutePath());
}

TEST(SavePanel, APlainFolderTypedInIsEnteredNotChosen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Folder"))));
    PackageSaveDialog dialog(nullptr, QStringLiteral("Untitled"));
    int questions = 0;
    dialog.confirmReplace = [&](const QString &) { ++questions; return true; };
    dialog.setDirectory(dir.path());
    dialog.selectFile(QStringLiteral("Folder"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.chosenPath().isEmpty());
    EXPECT_EQ(questions, 0);
    // Both sides go through QDir, so only the place counts, not how the path is spelled.
    EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(dir.filePath(QStringLiteral("Folder"))).absolutePath());
}

} // namespace
