#include "../ShellFixture.h"

#include "model/Project.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"
#include "msxml/MSPDocumentExchange.h"
#include "platform/ReadProgress.h"
#include "testsupport/LargePlanXml.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>

#include <map>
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

} // namespace
