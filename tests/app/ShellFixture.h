#pragma once

#include "app/exchange/BackgroundExport.h"
#include "app/startup/AppDelegate.h"
#include "app/window/MainWindowController.h"
#include "app/startup/ShellPanels.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/TaskProtocol.h"
#include "platform/UserDefaults.h"
#include "testsupport/LargePlanXml.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>

namespace shelltest {

// Answers the dialogs from queues and records what the user would have seen.
class FakePanels : public ShellPanels
{
public:
    QStringList openAnswer;
    std::deque<QString> saveAnswers;
    QString unpackAnswer;
    std::deque<Review> reviewAnswers;
    std::deque<DiskChange> diskChangeAnswers;
    bool recoverAnswer = true;
    QList<int> recoveryOffers; // the number of documents each offer named
    QList<bool> recoveryOffersKeptAtEnd; // whether each told of copies kept as the last run was ended
    int diskChangeQuestions = 0;
    std::deque<DiskChange> readOnlyAnswers;
    int readOnlyQuestions = 0;
    QStringList alerts; // message, then information
    QStringList alertDetails;
    QStringList reviewedNames;
    std::deque<ExportRequest> exportAnswers;
    QStringList exportProposals;
    std::deque<bool> replaceAnswers;
    QList<QStringList> replaceQuestions;
    bool revertAnswer = true;
    int revertQuestions = 0;
    std::deque<QString> templateNameAnswers;
    QStringList templateNameProposals;

    QStringList openPaths(QWidget *) override { return openAnswer; }
    QString savePath(QWidget *, const QString &) override
    {
        if (saveAnswers.empty())
            return {};
        QString answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    QString unpackPath(QWidget *, const UnzipPanelRequest &) override { return unpackAnswer; }
    Review reviewChanges(QWidget *, const QString &name) override
    {
        reviewedNames.append(name);
        if (reviewAnswers.empty())
            return Review::Cancel;
        Review answer = reviewAnswers.front();
        reviewAnswers.pop_front();
        return answer;
    }
    DiskChange packageChangedOnDisk(QWidget *, const QString &) override
    {
        ++diskChangeQuestions;
        if (diskChangeAnswers.empty())
            return DiskChange::Cancel;
        DiskChange answer = diskChangeAnswers.front();
        diskChangeAnswers.pop_front();
        return answer;
    }
    DiskChange replaceReadOnlyPackage(QWidget *, const QString &) override
    {
        ++readOnlyQuestions;
        if (readOnlyAnswers.empty())
            return DiskChange::Cancel;
        DiskChange answer = readOnlyAnswers.front();
        readOnlyAnswers.pop_front();
        return answer;
    }
    std::deque<bool> saveElsewhereAnswers;
    QStringList saveElsewhereQuestions; // the folder and the reason of each
    bool saveElsewhere(QWidget *, const QString &, const QString &folder, const QString &reason) override
    {
        saveElsewhereQuestions << folder << reason;
        if (saveElsewhereAnswers.empty())
            return false;
        const bool answer = saveElsewhereAnswers.front();
        saveElsewhereAnswers.pop_front();
        return answer;
    }
    bool offerRecovery(QWidget *, int documentCount, bool keptAtEnd) override
    {
        recoveryOffers.append(documentCount);
        recoveryOffersKeptAtEnd.append(keptAtEnd);
        return recoverAnswer;
    }
    ExportRequest exportRequest(QWidget *, const QString &proposedName) override
    {
        exportProposals.append(proposedName);
        if (exportAnswers.empty())
            return {};
        ExportRequest answer = exportAnswers.front();
        exportAnswers.pop_front();
        return answer;
    }
    bool confirmReplaceFiles(QWidget *, const QStringList &paths) override
    {
        replaceQuestions.append(paths);
        if (replaceAnswers.empty())
            return false;
        const bool answer = replaceAnswers.front();
        replaceAnswers.pop_front();
        return answer;
    }
    bool confirmRevert(QWidget *, const QString &) override
    {
        ++revertQuestions;
        return revertAnswer;
    }
    QString templateName(QWidget *, const QString &proposedName) override
    {
        templateNameProposals.append(proposedName);
        if (templateNameAnswers.empty())
            return {};
        QString answer = templateNameAnswers.front();
        templateNameAnswers.pop_front();
        return answer;
    }
    void alert(QWidget *, const QString &message, const QString &information, const QString &details) override
    {
        alerts << message << information;
        alertDetails << details;
    }
    bool confirmAnswer = true;
    QStringList confirmations; // the message of each question
    QStringList confirmationTexts; // the information of each question
    bool confirmDestructive(QWidget *, const QString &message, const QString &information, const QString &) override
    {
        confirmations << message;
        confirmationTexts << information;
        return confirmAnswer;
    }
};

// An application delegate with fake dialogs and settings in a file of its own.
class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        UserDefaults::setStandardFileForTesting(dir.filePath(QStringLiteral("settings.ini")));
        startAgain();
    }
    void TearDown() override
    {
        delegate.reset();
        UserDefaults::setStandardFileForTesting(QString());
    }

    // Closed windows go at once, and their documents after them.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(); }

    // A new run of the program: the windows of the last one gone, a delegate with fake dialogs and the
    // same settings file and recovery folder, not yet launched.
    void startAgain()
    {
        delegate.reset();
        flushDeletes();
        delegate = std::make_unique<AppDelegate>();
        delegate->setQuitsWhenLastWindowCloses(false);
        delegate->setRecoveryFolder(recoveryFolder());
        auto fake = std::make_unique<FakePanels>();
        panels = fake.get();
        delegate->setPanels(std::move(fake));
    }

    // Runs the event loop until every export written on a worker has ended and told how.
    static void waitForBackgroundExports()
    {
        QElapsedTimer waited;
        waited.start();
        while (!BackgroundExport::running().isEmpty() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(BackgroundExport::running().isEmpty()) << "an export did not end";
        flushDeletes();
    }

    // A key as a person gives it: into the window, made active first, through the window system (so
    // that a modal dialog elsewhere holds it back as it would a real key).
    static void pressIn(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        window->activateWindow();
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(window);
        QTest::keyClick(window->windowHandle(), key, modifiers);
        QCoreApplication::processEvents();
    }

    MainWindowController *openUntitled()
    {
        VLDocument *document = delegate->newDocument();
        return delegate->windowControllerForDocument(document);
    }

    QString path(const QString &name) const { return dir.filePath(name); }
    // A saved package of `tasks` rows beside the test.
    QString savedPackage(const QString &name, int tasks)
    {
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        for (int i = 1; i < tasks; ++i)
            document->project()->addNewTask(kTaskKind, -1);
        const QString package = path(name);
        EXPECT_TRUE(document->saveToURL(package));
        return package;
    }
    // A small Microsoft Project XML plan of `tasks` rows beside the test.
    QString savedXml(const QString &name, int tasks)
    {
        const QString file = path(name);
        QFile xml(file);
        EXPECT_TRUE(xml.open(QIODevice::WriteOnly));
        xml.write(largeplan::mspdiPlan(tasks));
        return file;
    }
    QString recoveryFolder() const { return dir.filePath(QStringLiteral("Recovery")); }

    QTemporaryDir dir;
    std::unique_ptr<AppDelegate> delegate;
    FakePanels *panels = nullptr;
};

} // namespace shelltest
