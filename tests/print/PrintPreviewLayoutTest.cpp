// The print preview of a window: its pages are those a print of the same plan makes, whichever content
// it is switched to, and the layout before its first page (and before the print dialog) shows
// progress that Cancel stops.
#include "model/Project.h"
#include "model/TaskProtocol.h"
#include "ui/WorkProgress.h"
#include "print/DocumentPrinting.h"
#include "print/PageOutput.h"
#include "print/PrintAccessories.h"
#include "print/PrintPreview.h"
#include "print/PrintView.h"

#include "PrintFixture.h"
#include "testsupport/ProgressCancel.h"
#include "PreviewFixture.h"
#include "app/ShellFixture.h"
#include "app/menus/WindowCommands.h"
#include "app/window/MainWindowController.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QPrintDialog>
#include <QProgressBar>
#include <QProgressDialog>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using printtest::openPreview;

namespace {

// Pixels that differ between two pictures of a page; every pixel when their sizes differ. Two layouts
// of one plan may route a connector's antialiased end a pixel apart, so a few may differ.
qint64 differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return qint64(std::max(a.width() * a.height(), b.width() * b.height()));
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 count = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column)
            count += p[column] != q[column] ? 1 : 0;
    }
    return count;
}

constexpr qint64 kConnectorNoise = 40;

class PrintPreviewLayoutTest : public shelltest::ShellTest
{
protected:
    void TearDown() override
    {
        printtest::closeDialogs();
        flushDeletes();
        shelltest::ShellTest::TearDown();
    }
    MainWindowController *openPlanWindow(int count)
    {
        auto plan = printtest::makePlan(count);
        const QString package = path(QStringLiteral("Plan.vpj"));
        EXPECT_TRUE(plan->saveToURL(package));
        return delegate->windowControllerForDocument(delegate->openDocument(package));
    }
    // The window's two commands that lay out pages, each with the dialog it opens (null while none is open).
    struct Command
    {
        const char *title;
        QAction *command;
        std::function<QDialog *()> opened;
    };
    static std::vector<Command> layingOutCommands(MainWindowController *window)
    {
        return {{"Print Preview", window->printPreviewAction(),
                 [window] { return window->window()->findChild<PrintPreviewDialog *>(); }},
                {"Print", window->printAction(), [window] { return window->window()->findChild<QPrintDialog *>(); }}};
    }
};

// The preview lays out the chart alone and shows the outline only once a content type prints it; the
// pages it then shows are those a print of that content makes: first, middle and last, for each type.
TEST_F(PrintPreviewLayoutTest, ThePreviewShowsThePagesAPrintMakes)
{
    MainWindowController *window = openPlanWindow(300);
    ASSERT_NE(window, nullptr);
    PrintPreviewDialog *preview = openPreview(window);
    ASSERT_NE(preview, nullptr);
    auto *content = preview->findChild<PrintContentAccessoryController *>();
    ASSERT_NE(content, nullptr);
    struct Case
    {
        const char *name;
        quint64 type;
        QRadioButton *button;
    };
    // Chart first, as the preview opens; then the types that print the outline.
    const Case cases[] = {
        {"chart", PrintView::kChart, nullptr},
        {"chart and outline", PrintView::kChartAndOutline, content->radioButtonGanttOutline()},
        {"outline", PrintView::kOutline, content->radioButtonOutline()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.button) {
            c.button->click();
            QCoreApplication::processEvents();
        }
        PrintJob printed(window->document(), c.type);
        const qint64 count = printed.view()->knowsPageRange();
        ASSERT_EQ(preview->pages()->pageCount(), count);
        for (qint64 page : {qint64(1), qint64(2), (count + 1) / 2, count}) {
            if (page < 1 || page > count)
                continue;
            const QImage shown = preview->pages()->pageImage(page, 1.0);
            const QImage made = DocumentPrinting::renderPage(*printed.view(), page, 1.0);
            ASSERT_FALSE(made.isNull());
            EXPECT_LE(differingPixels(shown, made), kConnectorNoise) << "page " << page << " of " << count;
        }
    }
}

// Print Preview and Print… lay the copy out first, counting its stages on an application-modal progress
// with Cancel; Cancel opens neither the preview nor the print dialog, and the window's next command
// opens it. So with the chart shown and with the network diagram, which prints its own pages.
TEST_F(PrintPreviewLayoutTest, CancelDuringTheLayoutOpensNothingAndLeavesTheWindowUsable)
{
    MainWindowController *window = openPlanWindow(300);
    ASSERT_NE(window, nullptr);
    testsupport::ScopedValue showAtOnce(pageoutput::PageProgress::showAfterMs(), 0);
    for (const auto &[view, shown] : {std::pair{"chart", WindowCommands::Gantt}, std::pair{"diagram", WindowCommands::Network}}) {
        window->commands()->action(shown)->trigger();
        QCoreApplication::processEvents();
        for (const auto &c : layingOutCommands(window)) {
            SCOPED_TRACE(std::string(view) + ", " + c.title);
            QString label;
            QString title;
            bool modal = false;
            QPointer<QObject> asking = printtest::answerWhenShown<QProgressDialog>(
                window->window(), [](QProgressDialog *) { return true; },
                [&](QProgressDialog *progress) {
                    label = progress->labelText();
                    title = progress->windowTitle();
                    modal = progress->windowModality() == Qt::ApplicationModal;
                    progress->cancel();
                });
            c.command->trigger();
            delete asking;
            EXPECT_EQ(label, QStringLiteral("Laying out the pages…"));
            EXPECT_EQ(title, QString::fromUtf8(c.title));
            EXPECT_TRUE(modal);
            EXPECT_EQ(c.opened(), nullptr);
            flushDeletes();
            for (QProgressDialog *progress : window->window()->findChildren<QProgressDialog *>())
                EXPECT_FALSE(progress->isVisible());
            EXPECT_TRUE(window->window()->isEnabled());

            c.command->trigger();
            QDialog *dialog = c.opened();
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->isVisible());
            if (auto *preview = qobject_cast<PrintPreviewDialog *>(dialog)) {
                preview->resize(1000, 700);
                QCoreApplication::processEvents();
                preview->pages()->viewport()->grab();
                EXPECT_GT(preview->pages()->pageCount(), 0);
                EXPECT_GT(preview->pages()->pagesDrawn(), 0);
            }
            dialog->reject();
            flushDeletes();
        }
    }
}

// A Cancel taken at any stage of the layout, the last one included, opens neither the preview nor the
// print dialog. The layout turns the loop at each of its steps (the copy's pieces and the chart's among
// them), and each one is tried by its number too; the next command then opens its dialog.
TEST_F(PrintPreviewLayoutTest, CancelAtAnyStageOfTheLayoutOpensNothing)
{
    MainWindowController *window = openPlanWindow(300);
    ASSERT_NE(window, nullptr);
    testsupport::ScopedValue showAtOnce(pageoutput::PageProgress::showAfterMs(), 0);
    const auto opensNothing = [&](QAction *command, testsupport::CancelProgressAt &cancel) {
        command->trigger();
        EXPECT_TRUE(cancel.pressed);
        flushDeletes();
        EXPECT_EQ(window->window()->findChild<PrintPreviewDialog *>(), nullptr);
        EXPECT_EQ(window->window()->findChild<QPrintDialog *>(), nullptr);
        for (QProgressDialog *progress : window->window()->findChildren<QProgressDialog *>())
            EXPECT_FALSE(progress->isVisible());
    };
    for (const Command &c : layingOutCommands(window)) {
        QAction *command = c.command;
        int steps = 0;
        for (const testsupport::CancelPoint at :
             {testsupport::CancelPoint::First, testsupport::CancelPoint::Middle, testsupport::CancelPoint::Last}) {
            SCOPED_TRACE(command->text().toStdString() + ", " + testsupport::cancelPointName(at));
            testsupport::CancelProgressAt cancel(QStringLiteral("PageProgress"), at);
            opensNothing(command, cancel);
            if (at == testsupport::CancelPoint::Last) {
                EXPECT_EQ(cancel.pressedAt, cancel.maximum);
            }
            steps = cancel.maximum;
        }
        // More than the handful of stages there were: the copy and the chart come in pieces.
        EXPECT_GE(steps, 16);
        for (int at = 1; at <= steps; ++at) {
            SCOPED_TRACE(command->text().toStdString() + ", step " + std::to_string(at));
            testsupport::CancelProgressAt cancel(QStringLiteral("PageProgress"), at);
            opensNothing(command, cancel);
            EXPECT_EQ(cancel.pressedAt, at);
        }
        command->trigger();
        QDialog *opened = c.opened();
        ASSERT_NE(opened, nullptr);
        opened->reject();
        flushDeletes();
    }
}

// What a layout cancelled at its last step built, and what a preview or print dialog closed with
// Cancel held, is taken down on the turns of the loop that follow, a piece on each, not in one stretch
// before the window answers again; once the loop ran, nothing of it is left.
TEST_F(PrintPreviewLayoutTest, WhatACancelLeavesGoesInPiecesAfterwards)
{
    MainWindowController *window = openPlanWindow(300);
    ASSERT_NE(window, nullptr);
    testsupport::ScopedValue showAtOnce(pageoutput::PageProgress::showAfterMs(), 0);
    const auto leftOver = [window] { return window->window()->findChildren<PrintJob *>().size(); };
    const auto goesInPieces = [&] {
        EXPECT_EQ(leftOver(), 1) << "taken down on the turns that follow";
        int turns = 0;
        while (leftOver() > 0 && turns < 1000) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ++turns;
        }
        EXPECT_EQ(leftOver(), 0);
        EXPECT_GE(turns, 3) << "the chart's rows, the rest of the view and the copy each on a turn";
    };
    for (const Command &c : layingOutCommands(window)) {
        SCOPED_TRACE(c.title);
        {
            testsupport::CancelProgressAt cancel(QStringLiteral("PageProgress"), testsupport::CancelPoint::Last);
            c.command->trigger();
            ASSERT_TRUE(cancel.pressed);
        }
        EXPECT_EQ(c.opened(), nullptr);
        goesInPieces();
        c.command->trigger();
        QDialog *opened = c.opened();
        ASSERT_NE(opened, nullptr);
        opened->reject();
        goesInPieces();
        EXPECT_EQ(c.opened(), nullptr);
    }
}

// The pages are the plan as it was when the command was given: an edit made while the layout runs
// (here at its middle step, through the plan itself) is not in them, and stays in the plan.
TEST_F(PrintPreviewLayoutTest, AnEditDuringTheLayoutIsNotInThePages)
{
    MainWindowController *window = openPlanWindow(300);
    ASSERT_NE(window, nullptr);
    testsupport::ScopedValue showAtOnce(pageoutput::PageProgress::showAfterMs(), 0);
    Project *plan = window->document()->project();
    ASSERT_NE(plan, nullptr);
    TaskProtocolMTG *task = plan->projectTasks().value(0);
    ASSERT_NE(task, nullptr);
    const qint64 taskID = task->uniqueID();
    const QString before = task->title();
    for (const Command &c : layingOutCommands(window)) {
        SCOPED_TRACE(c.title);
        task->setTitle(before);
        const QString edited = before + QStringLiteral(" (edited during the layout)");
        bool editedMidway = false;
        QPointer<QObject> editing = printtest::answerWhenShown<QProgressDialog>(
            window->window(), [](QProgressDialog *progress) { return progress->objectName() == QLatin1String("PageProgress"); },
            [&](QProgressDialog *progress) {
                auto *bar = progress->findChild<QProgressBar *>();
                ASSERT_NE(bar, nullptr);
                QObject::connect(bar, &QProgressBar::valueChanged, bar, [&, bar](int value) {
                    if (editedMidway || value < bar->maximum() / 2)
                        return;
                    editedMidway = true;
                    task->setTitle(edited);
                });
            });
        testsupport::ScopedValue everyStep(WorkProgress::turnEveryMs(), 0);
        c.command->trigger();
        delete editing;
        ASSERT_TRUE(editedMidway);
        QDialog *dialog = c.opened();
        ASSERT_NE(dialog, nullptr);
        auto *job = dialog->findChild<PrintJob *>();
        ASSERT_NE(job, nullptr);
        const TaskProtocolMTG *copied = job->copy()->project()->taskFromID(taskID);
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->title(), before);
        EXPECT_EQ(task->title(), edited);
        dialog->reject();
        flushDeletes();
    }
}

// While the pages are laid out the other windows take no input: a quit asked from one of them would
// close the window whose pages are being laid out. Once the preview is open, the same key quits.
TEST_F(PrintPreviewLayoutTest, AQuitFromAnotherWindowWaitsForTheLayout)
{
    MainWindowController *window = openPlanWindow(300);
    ASSERT_NE(window, nullptr);
    window->window()->show();
    MainWindowController *other = openUntitled();
    ASSERT_NE(other, nullptr);
    other->window()->show();
    QCoreApplication::processEvents();
    window->document()->updateChangeCount(VLDocument::kChangeDone);
    panels->reviewAnswers = {ShellPanels::Review::Discard, ShellPanels::Review::Discard};

    testsupport::ScopedValue showAtOnce(pageoutput::PageProgress::showAfterMs(), 0);
    bool seen = false;
    QPointer<QObject> asking = printtest::answerWhenShown<QProgressDialog>(
        window->window(), [](QProgressDialog *progress) { return progress->isVisible(); },
        [&](QProgressDialog *) {
            seen = true;
            pressIn(other->window(), Qt::Key_Q, Qt::ControlModifier);
        });
    window->printPreviewAction()->trigger();
    delete asking;

    ASSERT_TRUE(seen);
    EXPECT_TRUE(panels->reviewedNames.isEmpty());
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    auto *preview = window->window()->findChild<PrintPreviewDialog *>();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    preview->reject();
    flushDeletes();

    pressIn(other->window(), Qt::Key_Q, Qt::ControlModifier);
    flushDeletes();
    EXPECT_FALSE(panels->reviewedNames.isEmpty());
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
}

// The copy behind a preview is never edited: its chart makes nothing ready for edits once the loop
// is idle, which at 50,000 rows would cost the better part of a second.
TEST_F(PrintPreviewLayoutTest, ThePreviewsCopyMakesNothingReadyForEdits)
{
    MainWindowController *window = openPlanWindow(300);
    ASSERT_NE(window, nullptr);
    PrintPreviewDialog *preview = openPreview(window);
    ASSERT_NE(preview, nullptr);
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    auto *job = preview->findChild<PrintJob *>();
    ASSERT_NE(job, nullptr);
    ASSERT_NE(job->copy()->project(), nullptr);
    EXPECT_FALSE(job->copy()->project()->hasScheduleOrder());
}

} // namespace
