/*
 * Pictures printed pages, the panes and dialogs of printing, and the views of the header editor.
 * makePlan() supplies a plan of forty linked tasks, and shootPage() prints one page of it through
 * a PrintJob with the clock fixed. The dialog tests build a job too, but tie its life to the
 * widget being pictured. In each case the document has to outlive the job that prints it.
 */
#include "Gallery.h"

#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "print/DocumentPrinting.h"
#include "print/PrintAccessories.h"
#include "print/PrintHeaderViews.h"

#include <QLabel>
#include "print/PrintView.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ZoneAndLocale.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

using testsupport::localDate;

// Forty tasks of a renovation, four starting each working day, each following one of the day before.
std::unique_ptr<VLDocument> makePlan()
{
    auto document = std::make_unique<VLDocument>();
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Renovation"), document.get());
    project->setStartDateValue(localDate(2026, 3, 2, 8, 0));
    project->setEndDateValue(localDate(2026, 4, 24, 17, 0));
    document->projectSettings()->setHorizontalScale(72.0f);
    // Drawing stays locked while the tasks and their links are added, and is released once after
    // the last one.
    project->lockDrawing();
    QList<qint64> ids;
    for (int i = 0; i < 40; ++i) {
        auto *task = dynamic_cast<Task *>(project->taskFromID(project->addNewTask(kTaskKind, -1)));
        task->setTitle(QStringLiteral("Step %1").arg(i + 1));
        // Adds whole days in seconds: i / 20 picks the week and (i / 4) % 5 the working day. For i
        // = 27 that is 1 * 7 + 6 % 5 = 8 days after Monday 2 March, which is Tuesday 10 March.
        const Date start = localDate(2026, 3, 2, 8, 0).addingTimeInterval(double((i / 20) * 7 + (i / 4) % 5) * 86400.0);
        task->setStartDateValue(start);
        // A day and nine hours after the start, so a task starting on Monday at 8:00 ends on
        // Tuesday at 17:00.
        task->setEndDateValue(start.addingTimeInterval(86400.0 + 9.0 * 3600.0));
        // Notes on tasks of the first day, whose marks sit left of bars at the chart's start.
        if (i % 4 != 1 && i < 8)
            task->setNotes(QStringLiteral("Ask the landlord first"));
        // Index i holds the id of task i. From i = 4 on, ids[i - 4] is therefore the task in the
        // same place on the working day before; task 20, on the second Monday, follows task 16 on
        // Friday.
        ids.append(task->uniqueID());
        if (i >= 4)
            Relation::createDefaultFrom(ids[i - 4], ids[i], 0, 0.0, document.get());
    }
    project->unlockDrawing();
    project->setTitle(QStringLiteral("Renovation"));
    return document;
}

// `change`, when given, changes the plan before it prints.
void shootPage(const QString &name, quint64 type, qint64 page = 1, const std::function<void(Project *)> &change = {})
{
    // The day on which the last four tasks start: i = 39 gives 7 + 9 % 5 = 11 days after 2 March.
    // The clock is set before the plan is made, so building and printing see the same time.
    setDateClockForTesting(localDate(2026, 3, 13, 11, 30));
    gallery::shootImage(name, [type, page, &change] {
        // A new plan for each picture, so what `change` does to one cannot show up in another.
        std::unique_ptr<VLDocument> document = makePlan();
        if (change)
            change(document->project());
        // Created after `change` has run, so the job starts from the changed plan. It is also
        // declared after the document and so destroyed before it.
        PrintJob job(document.get(), type);
        return DocumentPrinting::renderPage(*job.view(), page, 1.5);
    });
    setDateClockForTesting(std::nullopt);
}

TEST(PrintGallery, FirstPageOfTheChart)
{
    shootPage(QStringLiteral("print-chart"), PrintView::kChart);
}

TEST(PrintGallery, FirstPageOfTheOutline)
{
    shootPage(QStringLiteral("print-outline"), PrintView::kOutline);
}

TEST(PrintGallery, FirstPageOfChartAndOutline)
{
    shootPage(QStringLiteral("print-both"), PrintView::kChartAndOutline);
}

// Where the first page cuts the chart: labels and time-scale captions go on across the edge.
TEST(PrintGallery, SecondPageOfChartAndOutline)
{
    shootPage(QStringLiteral("print-both-page2"), PrintView::kChartAndOutline, 2);
}

// In Czech, the first day's steps in a group whose mark lies a little left of that day: the time scale
// starts with the first whole caption.
TEST(PrintGallery, FirstPageOfChartAndOutlineInCzechWithAGroup)
{
    // Kept in a named local so that it lasts through the whole call below. The plan is built
    // inside that call and takes its dates from the zone in force then.
    const testsupport::ZoneAndLocale czech("Europe/Prague", QLocale(QStringLiteral("cs_CZ")));
    shootPage(QStringLiteral("print-both-czech-group"), PrintView::kChartAndOutline, 1, [](Project *project) {
        QSet<qint64> firstDay;
        // makePlan() hands back no ids, so the two tasks are found by title. They are tasks 0 and
        // 1, which both start on the first day.
        for (const auto &[id, task] : project->allTasks()) {
            if (task->title() == QStringLiteral("Step 1") || task->title() == QStringLiteral("Step 2"))
                firstDay.insert(id);
        }
        // Called after the loop, so the tasks are not regrouped while they are being walked.
        project->groupTasks(firstDay);
    });
}

TEST(PrintGallery, ThePrintDialogsPanes)
{
    // One plan serves the three panes and the dialog. It is declared first, so it lasts until
    // every picture has been taken.
    std::unique_ptr<VLDocument> document = makePlan();
    const QString names[] = {QStringLiteral("print-pane-content"), QStringLiteral("print-pane-header-footer"),
                             QStringLiteral("print-pane-margins")};
    for (int pane = 0; pane < 3; ++pane) {
        gallery::shoot(
            names[pane],
            [&document, pane]() -> QWidget * {
                // The pane lives in a frame that owns the job, as the dialog does.
                auto *frame = new QWidget;
                auto *job = new PrintJob(document.get(), PrintView::kChart, frame);
                // The three accessories have different types, so each is cast to QWidget to give
                // the conditional one type. The order has to match that of `names`.
                QWidget *widget = pane == 0 ? static_cast<QWidget *>(job->view()->printContentAccessoryController())
                    : pane == 1             ? static_cast<QWidget *>(job->view()->printHeaderFooterAccessoryController())
                                            : static_cast<QWidget *>(job->view()->pageMarginsAccessoryController());
                // Moves the pane into the frame, because the frame is what gets drawn. Both take
                // the picture's size, so the pane fills it.
                widget->setParent(frame);
                widget->resize(420, 300);
                frame->resize(420, 300);
                return frame;
            },
            QSize(420, 300));
    }
    gallery::shoot(
        QStringLiteral("print-dialog"),
        [&document]() -> QWidget * {
            auto *printer = new QPrinter;
            // Starts without a parent because the dialog does not exist yet: the job makes it. The
            // job is handed to the dialog right after, so that it lives as long as the dialog
            // does.
            auto *job = new PrintJob(document.get(), PrintView::kChart);
            QPrintDialog *dialog = job->makePrintDialog(printer, nullptr);
            job->setParent(dialog);
            // QPrinter is not a QObject and cannot be a child of the dialog, so it is deleted when
            // the dialog reports its destruction.
            QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
            return dialog;
        },
        QSize(700, 560));
}

// The print dialog at the size it opens at, its options shown and the Page Margins tab in front.
TEST(PrintGallery, ThePrintDialogsPageMarginsTab)
{
    // A default-constructed QLocale is the current default, kept here so it can be put back at the
    // end.
    const QLocale before;
    // Set before the plan and the dialog are built, so that anything reading the default locale
    // during construction gets the German one.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    std::unique_ptr<VLDocument> document = makePlan();
    gallery::shoot(QStringLiteral("print-dialog-margins"), [&document]() -> QWidget * {
        auto *printer = new QPrinter;
        auto *job = new PrintJob(document.get(), PrintView::kChart);
        QPrintDialog *dialog = job->makePrintDialog(printer, nullptr);
        job->setParent(dialog);
        QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
        // The options button is recognised by the ">>" in its caption. It is clicked before
        // adjustSize(), so that the size takes in the part that opens.
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text().contains(QStringLiteral(">>")))
                button->click();
        }
        QWidget *margins = job->view()->pageMarginsAccessoryController();
        // In Qt a page sits in a stack inside the tab widget, so its direct parent is not the tab
        // widget. The walk goes up to the nearest QTabWidget and stops there, and changes nothing
        // if none is found.
        for (QWidget *up = margins->parentWidget(); up; up = up->parentWidget()) {
            if (auto *tabs = qobject_cast<QTabWidget *>(up)) {
                tabs->setCurrentWidget(margins);
                break;
            }
        }
        dialog->adjustSize();
        return dialog;
    });
    QLocale::setDefault(before);
}

TEST(PrintGallery, TheHeaderEditorsViews)
{
    gallery::shoot(
        QStringLiteral("print-header-editor"),
        []() -> QWidget * {
            // The views are placed by hand with no layout, and as children of the pane they are
            // deleted with it.
            auto *pane = new TQPrintAccessoryView;
            auto *block = new TQPrintHeaderBlockView(pane);
            block->setGeometry(10, 10, 300, 50);
            auto *tags = new TQPrintHeaderTagBlockView(pane);
            tags->setGeometry(10, 80, 300, 40);
            const char *titles[] = {"Project title", "Page number", "Print time"};
            for (int i = 0; i < 3; ++i) {
                auto *tag = new TQPrintHeaderTagView(tags);
                tag->titleTextField()->setText(QString::fromLatin1(titles[i]));
                // A step of 96 for tags 90 wide leaves gaps of 6. The tags start at 6, 102 and
                // 198, and the last ends at 288, inside the block's width of 300.
                tag->setGeometry(6 + i * 96, 8, 90, 24);
                // Selects the middle tag alone, so one picture shows both the selected and the
                // plain look.
                tag->setIsSelected(i == 1);
            }
            auto *line = new TQPrintHeaderSeparatorView(pane);
            line->setGeometry(10, 130, 300, 1);
            auto *text = new TQPrintTextView(pane);
            text->setGeometry(10, 140, 300, 60);
            text->setPlainText(QStringLiteral("Notes"));
            return pane;
        },
        QSize(320, 210));
}

} // namespace
