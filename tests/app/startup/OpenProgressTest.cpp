#include "../ShellFixture.h"

#include "app/startup/OpenProgress.h"
#include "app/startup/RecentDocuments.h"
#include "document/PackageOpenLock.h"
#include "platform/UserDefaults.h"
#include "table/OutlineViewHideableOutline.h"
#include "model/Project.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"
#include "msxml/MSPDocumentExchange.h"
#include "platform/ReadProgress.h"
#include "document/ZipArchive.h"
#include "testsupport/LargePlanXml.h"
#include "testsupport/ProgressCancel.h"
#include "testsupport/SpecialFiles.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QProgressDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <map>
#include <memory>
#include <tuple>

using namespace shelltest;

namespace {

constexpr int kTasks = 2000;

// Watches for the open's progress as it shows, notes how it shows and what it counts, and, when
// asked, presses its Cancel as the read goes on.
class ProgressWatch : public QObject
{
public:
    bool cancel = false;
    int shown = 0;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget *over = nullptr;
    QList<int> values;

    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *dialog = qobject_cast<QProgressDialog *>(object);
        if (!dialog || event->type() != QEvent::Show || dialog->objectName() != QLatin1String("OpenProgress"))
            return false;
        ++shown;
        modality = dialog->windowModality();
        over = dialog->parentWidget();
        values.append(dialog->value());
        if (auto *bar = dialog->findChild<QProgressBar *>())
            connect(bar, &QProgressBar::valueChanged, this, [this](int value) { values.append(value); });
        if (cancel) {
            QPushButton *button = dialog->findChild<QPushButton *>();
            EXPECT_NE(button, nullptr);
            if (button)
                QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
        }
        return false;
    }
};

class OpenProgressTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Shown at the first report: whether a machine is fast or slow, the dialog is there to press.
        delegate->setOpenProgressDelay(0);
        plan = path(QStringLiteral("Large Plan.xml"));
        QFile out(plan);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_GT(out.write(largeplan::mspdiPlan(kTasks)), 0);
    }
    bool waitUntilLaunched()
    {
        QElapsedTimer clock;
        clock.start();
        while (delegate->isLaunching() && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !delegate->isLaunching();
    }
    // The plan saved as a package, as a person would reopen it, with as many one-line attachments.
    QString savedPackage(int attachments = 0)
    {
        QString error;
        std::unique_ptr<VLDocument> imported = mspdocument::importDocument(plan, &error);
        const QString package = path(QStringLiteral("Large Plan.vpj"));
        EXPECT_TRUE(imported && imported->saveToURL(package, &error)) << error.toStdString();
        EXPECT_TRUE(attachments == 0 || QDir().mkpath(package + QStringLiteral("/Attachments")));
        for (int i = 0; i < attachments; ++i) {
            QFile file(package + QStringLiteral("/Attachments/file%1").arg(i));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("a line of an attachment\n") > 0);
        }
        return package;
    }
    // Every file of the recovery folder, its sessions' folders included.
    QStringList recoveryFiles() const
    {
        QStringList files;
        QDirIterator it(recoveryFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }
    // Nothing of a cancelled open of `package` stays: no document, no alert, no lock file, no recovery
    // copy, the recent documents as they were.
    void expectNothingLeftOf(const QString &package, size_t documents, const QStringList &recent,
                             const QStringList &recovery)
    {
        EXPECT_EQ(delegate->documentController()->documents().size(), documents);
        EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(QFileInfo::exists(PackageOpenLock::lockFilePath(package)));
        EXPECT_EQ(recoveryFiles(), recovery);
        EXPECT_EQ(RecentDocuments::paths(), recent);
    }
    QString plan;
};

TEST_F(OpenProgressTest, CancellingTheStartsOpenLeavesNothingOpenAndSaysNothing)
{
    ProgressWatch watch;
    watch.cancel = true;
    delegate->applicationDidFinishLaunching({plan});
    ASSERT_TRUE(waitUntilLaunched());
    EXPECT_EQ(watch.shown, 1);
    // No window yet: the progress holds the whole program.
    EXPECT_EQ(watch.modality, Qt::ApplicationModal);
    EXPECT_EQ(watch.over, nullptr);
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
    EXPECT_TRUE(delegate->documentController()->documents().empty());
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char('\n')).toStdString();
    // As when the only file could not be opened: the program ends with nothing to show.
    EXPECT_FALSE(delegate->launchHandedEverythingOver());
}

TEST_F(OpenProgressTest, CancellingFileOpenLeavesTheWindowAsItWas)
{
    MainWindowController *controller = openUntitled();
    ASSERT_NE(controller, nullptr);
    ProgressWatch watch;
    watch.cancel = true;
    panels->openAnswer = {plan};
    controller->openAction()->trigger();
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(watch.modality, Qt::ApplicationModal);
    EXPECT_EQ(watch.over, controller->window());
    EXPECT_EQ(delegate->windowControllers().size(), 1);
    EXPECT_EQ(delegate->documentController()->documents().size(), 1u);
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char('\n')).toStdString();
    // Nothing of the cancelled open stays: the same file opens in full afterwards.
    watch.cancel = false;
    controller->openAction()->trigger();
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    EXPECT_EQ(delegate->windowControllers().last()->document()->project()->allTasks().size(), size_t(kTasks));
}

TEST_F(OpenProgressTest, CancellingAPackagesOpenAtTheStartOrFromTheWindowLeavesNothingBehind)
{
    const QString package = savedPackage();
    RecentDocuments::note(plan);
    const QStringList recent = RecentDocuments::paths();
    ProgressWatch watch;
    watch.cancel = true;

    // Started with the package: the progress holds the whole program.
    const QStringList noRecovery = recoveryFiles();
    delegate->applicationDidFinishLaunching({package});
    ASSERT_TRUE(waitUntilLaunched());
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(watch.modality, Qt::ApplicationModal);
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
    expectNothingLeftOf(package, 0, recent, noRecovery);

    // File > Open over a window: that window stays as it was.
    MainWindowController *controller = openUntitled();
    ASSERT_NE(controller, nullptr);
    const QStringList untitledsRecovery = recoveryFiles();
    panels->openAnswer = {package};
    controller->openAction()->trigger();
    EXPECT_EQ(watch.shown, 2);
    EXPECT_EQ(watch.over, controller->window());
    EXPECT_EQ(delegate->windowControllers().size(), 1);
    expectNothingLeftOf(package, 1, recent, untitledsRecovery);

    // Not cancelled, the same package opens in full, locked and noted.
    watch.cancel = false;
    controller->openAction()->trigger();
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    EXPECT_EQ(delegate->windowControllers().last()->document()->project()->allTasks().size(), size_t(kTasks));
    EXPECT_TRUE(QFileInfo::exists(PackageOpenLock::lockFilePath(package)));
    EXPECT_EQ(RecentDocuments::paths().value(0), QFileInfo(package).absoluteFilePath());
    EXPECT_EQ(watch.values.last(), ReadProgress::kSteps);
}

// What a plan's tasks and links say, to compare two opens of the same file.
using TaskFacts = std::map<qint64, std::tuple<QString, OptionalDate, OptionalDate, double>>;
TaskFacts factsOf(const Project &project)
{
    TaskFacts facts;
    for (const auto &[id, task] : project.allTasks())
        facts[id] = {task->title(), task->startDate(), task->endDate(), task->duration()};
    return facts;
}

TEST_F(OpenProgressTest, AnOpenWithProgressCountsToTheEndAndOpensTheSamePlan)
{
    ProgressWatch watch;
    VLDocument *opened = delegate->openDocument(plan);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(watch.shown, 1);
    ASSERT_FALSE(watch.values.isEmpty());
    EXPECT_TRUE(std::is_sorted(watch.values.begin(), watch.values.end()));
    EXPECT_GE(watch.values.size(), 3);
    EXPECT_EQ(watch.values.last(), ReadProgress::kSteps);
    EXPECT_TRUE(panels->alerts.isEmpty());

    QString error;
    std::unique_ptr<VLDocument> plain = mspdocument::importDocument(plan, &error);
    ASSERT_NE(plain, nullptr) << error.toStdString();
    EXPECT_EQ(factsOf(*opened->project()), factsOf(*plain->project()));
    EXPECT_EQ(opened->project()->allRelations().size(), plain->project()->allRelations().size());
    EXPECT_EQ(opened->project()->startDate(), plain->project()->startDate());
    EXPECT_EQ(opened->project()->endDate(), plain->project()->endDate());
    EXPECT_EQ(opened->displayName(), plain->displayName());
}

// A Cancel taken at any point while the open's progress shows, its last stretch included (the window
// being built, the bar at its end), opens nothing: no window, no document, no lock, nothing noted, for
// the XML file and the package, at the start and from a window. Taken while the window is built (its
// outline's columns fitted, its chart built in pieces), it is heard there: the bar stops short.
TEST_F(OpenProgressTest, CancelAtAnyStepOfAnOpenLeavesNothingOpen)
{
    const QString package = savedPackage();
    RecentDocuments::note(plan);
    const QStringList recent = RecentDocuments::paths();
    MainWindowController *controller = openUntitled();
    ASSERT_NE(controller, nullptr);
    // The first fit of the outline's columns, as on a first start, is part of the window's build.
    UserDefaults::standardUserDefaults().removeObjectForKey(OutlineViewHideableOutline::kStateKey);
    const QStringList recovery = recoveryFiles();
    const int building = OpenProgress::kReadShare;
    const int built = ReadProgress::kSteps - building;
    // The package's plan is built from its records between these values of the bar.
    const int planFrom = VLDocument::kDecodedStep * building / ReadProgress::kSteps;
    const int planTo = VLDocument::kBuiltStep * building / ReadProgress::kSteps;
    const struct
    {
        const char *name;
        testsupport::CancelPoint at;
        int value; // for a point of the window's build: the bar's value, else -1
    } points[] = {
        {"first step", testsupport::CancelPoint::First, -1},
        {"middle step", testsupport::CancelPoint::Middle, -1},
        {"the plan half built", testsupport::CancelPoint::Middle, (planFrom + planTo) / 2},
        {"a quarter of the window built", testsupport::CancelPoint::Middle, building + built / 4},
        {"three quarters of the window built", testsupport::CancelPoint::Middle, building + built * 3 / 4},
        {"last step", testsupport::CancelPoint::Last, -1},
    };
    for (const QString &file : {plan, package}) {
        for (const auto &point : points) {
            SCOPED_TRACE(QFileInfo(file).fileName().toStdString() + ", " + point.name);
            std::unique_ptr<testsupport::CancelProgressAt> pressing =
                point.value < 0 ? std::make_unique<testsupport::CancelProgressAt>(QStringLiteral("OpenProgress"), point.at)
                                : std::make_unique<testsupport::CancelProgressAt>(QStringLiteral("OpenProgress"), point.value);
            testsupport::CancelProgressAt &cancel = *pressing;
            panels->openAnswer = {file};
            controller->openAction()->trigger();
            EXPECT_EQ(cancel.shown, 1);
            EXPECT_TRUE(cancel.pressed);
            if (point.at == testsupport::CancelPoint::Last) {
                EXPECT_EQ(cancel.pressedAt, cancel.maximum);
            } else if (point.value >= 0) {
                EXPECT_GE(cancel.pressedAt, point.value);
                EXPECT_LT(cancel.lastValue, cancel.maximum);
                // The package's plan hears it while it is built, before the window is.
                if (file == package && point.value < planTo) {
                    EXPECT_LT(cancel.lastValue, planTo);
                }
            }
            flushDeletes();
            EXPECT_EQ(delegate->windowControllers().size(), 1);
            expectNothingLeftOf(package, 1, recent, recovery);
            for (QWidget *widget : QApplication::topLevelWidgets())
                EXPECT_FALSE(widget->isVisible() && widget != controller->window()) << widget->metaObject()->className();
        }
    }
    // Not cancelled, the package opens in full.
    panels->openAnswer = {package};
    controller->openAction()->trigger();
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    EXPECT_EQ(delegate->windowControllers().last()->document()->project()->allTasks().size(), size_t(kTasks));
}

// An archive of many files unpacks away from the main thread while its progress moves, before the
// package it holds is there; a Cancel taken meanwhile is heard and leaves nothing of it: no package,
// no folder made for it, no hidden folder beside it, no window.
TEST_F(OpenProgressTest, AnArchiveUnpacksWithMovingProgressAndCancelLeavesNothing)
{
    const QString source = savedPackage(3000);
    const QString archive = path(QStringLiteral("Many.vpjz"));
    QString error;
    ASSERT_TRUE(ZipArchive::packFolder(source, archive, &error)) << error.toStdString();
    ASSERT_TRUE(QDir(source).removeRecursively());
    // Beside the settings and the recovery folder, which are the program's own.
    const auto entries = [this] {
        QStringList names = QDir(path(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeIf([](const QString &name) {
            return name.startsWith(QStringLiteral("settings")) || name == QStringLiteral("Recovery");
        });
        return names;
    };
    const QStringList before = entries();
    const QString target = path(QStringLiteral("Unpacked/Many.vpj"));
    // The bar's share of the unpacking: the first half of the read's.
    const int unpacked = OpenProgress::kReadShare / 2;
    // Every step turns the events, so that the bar is seen wherever it stands.
    testsupport::ScopedValue<int> everyStep(WorkProgress::turnEveryMs(), 0);
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled while unpacking" : "unpacked");
        panels->unpackAnswer = target;
        std::unique_ptr<testsupport::CancelProgressAt> cancel;
        if (cancelled)
            cancel = std::make_unique<testsupport::CancelProgressAt>(QStringLiteral("OpenProgress"), unpacked / 4);
        // What the bar showed before the package's files were there.
        QSet<int> moving;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QProgressDialog *>(widget);
                if (dialog && dialog->objectName() == QLatin1String("OpenProgress") && dialog->isVisible()
                    && !QFileInfo::exists(target + QStringLiteral("/Project.vbin")) && dialog->value() > 0)
                    moving.insert(dialog->value());
            }
        });
        look.start(0);
        VLDocument *document = delegate->openDocument(archive);
        look.stop();
        flushDeletes();
        if (cancelled) {
            EXPECT_FALSE(document);
            ASSERT_TRUE(cancel->pressed);
            EXPECT_LE(cancel->lastValue, unpacked);
            EXPECT_TRUE(delegate->windowControllers().isEmpty());
            EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join('\n').toStdString();
            EXPECT_EQ(entries(), before);
        } else {
            ASSERT_TRUE(document) << panels->alerts.join('\n').toStdString();
            EXPECT_EQ(document->fileURL(), target);
            EXPECT_EQ(ZipArchive::regularFilesBelow(target + QStringLiteral("/Attachments")).size(), 3000);
            EXPECT_GE(moving.size(), 2);
            for (const int value : moving)
                EXPECT_LE(value, unpacked);
        }
    }
}

// A package of many files is read away from the main thread, opened as it is or unpacked from its
// archive: the events turn while its files are read, before its plan is decoded, and it opens whole.
TEST_F(OpenProgressTest, APackageOfManyFilesIsReadWhileTheEventsTurn)
{
    const QString package = savedPackage(5000);
    const QString archive = path(QStringLiteral("Many.vpjz"));
    QString error;
    ASSERT_TRUE(ZipArchive::packFolder(package, archive, &error)) << error.toStdString();
    testsupport::ScopedValue<int> everyStep(WorkProgress::turnEveryMs(), 0);
    // Where the read of the package's files stands on the bar: the first stage of the open's read, or
    // of the half that follows the unpacking.
    const int readShare = VLDocument::kReadStep * OpenProgress::kReadShare / ReadProgress::kSteps;
    const int unpacked = OpenProgress::kReadShare / 2;
    const struct
    {
        const char *what;
        QString opened, read;
        int from, to; // the bar's values while its files are read
    } cases[] = {
        {"the package", package, package, 0, readShare},
        {"its archive", archive, path(QStringLiteral("Unpacked/Many.vpj")), unpacked, unpacked + readShare / 2 + 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        panels->unpackAnswer = c.read;
        int turnsWhileRead = 0;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QProgressDialog *>(widget);
                if (dialog && dialog->objectName() == QLatin1String("OpenProgress") && dialog->isVisible()
                    && dialog->value() >= c.from && dialog->value() < c.to
                    && QFileInfo::exists(c.read + QStringLiteral("/Project.vbin")))
                    ++turnsWhileRead;
            }
        });
        look.start(0);
        VLDocument *document = delegate->openDocument(c.opened);
        look.stop();
        ASSERT_TRUE(document) << panels->alerts.join('\n').toStdString();
        EXPECT_EQ(document->fileURL(), c.read);
        EXPECT_EQ(document->project()->allTasks().size(), size_t(kTasks));
        // A read on this thread lets them turn once, as its stage begins.
        EXPECT_GE(turnsWhileRead, 5);
    }
}

// Alerts shown with the real message box, answered by the test as a person would.
class AlertingPanels : public FakePanels
{
public:
    void alert(QWidget *parent, const QString &message, const QString &information, const QString &details) override
    {
        FakePanels::alert(parent, message, information, details);
        ShellPanels::alert(parent, message, information, details);
    }
};

// The alert an open brings (a notice about the file's dates, a refusal of a named pipe) stands alone:
// no progress window comes over it, however long it waits for its answer, and it takes the click.
TEST_F(OpenProgressTest, NoProgressComesOverAnOpensAlertAndTheAlertIsAnswered)
{
    auto alerting = std::make_unique<AlertingPanels>();
    panels = alerting.get();
    delegate->setPanels(std::move(alerting));
    // A plan large enough for the progress to show, with one task dated in a year no plan holds.
    QByteArray xml = largeplan::mspdiPlan(kTasks);
    const qsizetype task = xml.indexOf("<Name>Task ");
    ASSERT_GT(task, 0);
    for (const char *tag : {"<Start>", "<Finish>"}) {
        const qsizetype at = xml.indexOf(tag, task) + qsizetype(qstrlen(tag));
        xml.replace(at, 4, "0001");
    }
    const QString noticed = path(QStringLiteral("Ages.xml"));
    QFile out(noticed);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_GT(out.write(xml), 0);
    out.close();
    const QString pipe = path(QStringLiteral("Pipe.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    MainWindowController *controller = openUntitled();
    ASSERT_NE(controller, nullptr);
    const struct
    {
        QString file;
        const char *alert;
        bool opens;
    } cases[] = {
        {noticed, "The plan does not keep everything “Ages.xml” holds as it was.", true},
        {pipe, "The document “Pipe.xml” could not be opened.", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.alert);
        panels->alerts.clear();
        bool answered = false;
        bool progressOver = false;
        bool alertOnTop = false;
        // Looked at after the alert has waited longer than any timer of a progress dialog, then answered.
        std::function<void()> answer = [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                QTimer::singleShot(20, answer);
                return;
            }
            QTimer::singleShot(4500, box, [&, box] {
                for (QWidget *widget : QApplication::topLevelWidgets())
                    progressOver = progressOver || (widget->isVisible() && qobject_cast<QProgressDialog *>(widget));
                alertOnTop = QApplication::activeModalWidget() == box;
                QAbstractButton *ok = box->button(QMessageBox::Ok);
                ASSERT_NE(ok, nullptr);
                QTest::mouseClick(ok, Qt::LeftButton);
                answered = true;
            });
        };
        QTimer::singleShot(0, answer);
        const qsizetype windows = delegate->windowControllers().size();
        panels->openAnswer = {c.file};
        controller->openAction()->trigger();
        EXPECT_TRUE(answered);
        EXPECT_FALSE(progressOver);
        EXPECT_TRUE(alertOnTop);
        ASSERT_FALSE(panels->alerts.isEmpty());
        EXPECT_EQ(panels->alerts.first(), QString::fromUtf8(c.alert));
        EXPECT_EQ(delegate->windowControllers().size(), windows + (c.opens ? 1 : 0));
    }
}

} // namespace
