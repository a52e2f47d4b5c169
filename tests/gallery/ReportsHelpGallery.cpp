/*
 * Pictures the reports, the about window, the keyboard shortcuts page and the contacts popover.
 * The reports and the shortcuts page need a live main window controller with a document, which
 * each test detaches before deleting the window. The about window is shared, so a picture of it is
 * handed on instead. The popover test first points the settings and the contacts at files of its
 * own.
 */
#include "Gallery.h"

#include "app/help/AboutWindowController.h"
#include "app/help/HelpMenu.h"
#include "app/exchange/ImportResourceViewController.h"
#include "app/window/MainWindowController.h"
#include "platform/UserDefaults.h"
#include "print/ReportFixture.h"
#include "print/ReportsWindowController.h"
#include "ui/controls/SegmentView.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The reports window over the small garden plan, one picture per report.
TEST(ReportsHelpGallery, EachReport)
{
    // Set before the plan is made, so that dates in the plan and in the reports do not depend on
    // the day of the run.
    setDateClockForTesting(reporttest::localDate(2026, 3, 13, 11, 30));
    reporttest::Plan plan(QStringLiteral("Garden & Café"));
    auto *controller = new MainWindowController();
    controller->setDocument(plan.document.get());
    const char *names[] = {"reports-task-short", "reports-task-full", "reports-resources"};
    for (int index = 0; index < 3; ++index) {
        gallery::shoot(
            QString::fromLatin1(names[index]),
            [controller, index]() -> QWidget * {
                auto *window = new ReportsWindowController(controller);
                // Closing must not delete the window, because the pointer is handed on to be
                // pictured.
                window->setAttribute(Qt::WA_DeleteOnClose, false);
                // Lets show() lay the window out as usual without it appearing on the desktop.
                window->setAttribute(Qt::WA_DontShowOnScreen);
                window->resize(1100, 560);
                window->show();
                // The control and the report are set one after the other with the same index, so
                // that the highlighted segment matches the report below it.
                window->reportsViewController()->reportsSegmentedControl()->setSelectedIndex(index);
                window->reportsViewController()->selectReport(index);
                return window;
            },
            QSize(1100, 560));
    }
    // The controller drops the document before its window goes. The plan is a local of this test
    // and is destroyed after both.
    controller->setDocument(nullptr);
    delete controller->window();
    setDateClockForTesting(std::nullopt);
}

TEST(ReportsHelpGallery, AboutWindow)
{
    gallery::shoot(QStringLiteral("about-window"), [] {
        // The shared window lives for the run: this one is a stand-in with the same filling.
        AboutWindowController *about = AboutWindowController::defaultController();
        about->windowDidLoad(QStringLiteral("https://velmora.example.org"), QStringLiteral("support@velmora.example.org"));
        about->setAttribute(Qt::WA_DontShowOnScreen);
        about->show();
        // Pending layout and paint work is finished before the grab.
        QApplication::processEvents();
        QWidget *copy = new QLabel;
        // grab() renders the window into a pixmap, so the label no longer depends on the shared
        // window, which is hidden but kept.
        static_cast<QLabel *>(copy)->setPixmap(about->grab());
        about->hide();
        return copy;
    });
}

TEST(ReportsHelpGallery, KeyboardShortcutsWindow)
{
    std::unique_ptr<VLDocument> document = VLDocument::initWithType(VLDocument::nativeTypeName());
    auto *controller = new MainWindowController();
    controller->setDocument(document.get());
    gallery::shoot(
        QStringLiteral("help-shortcuts"),
        [controller] {
            auto *window = new WebWindowController;
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            // The page is made from the controller, which therefore has to keep its document until
            // the picture is done.
            window->loadPage(MenuHelp::shortcutsPage(controller));
            return window;
        },
        QSize(520, 560));
    controller->setDocument(nullptr);
    delete controller->window();
}

TEST(ReportsHelpGallery, ContactsPopover)
{
    // Keeps the test away from the user's own settings. The directory is removed with this object,
    // so the settings file is switched away from it before the test ends.
    QTemporaryDir dir;
    UserDefaults::setStandardFileForTesting(dir.filePath(QStringLiteral("settings.ini")));
    contactssource::setPath(QStringLiteral(VELMORA_FIXTURES "/contacts/contacts-3.0.vcf"));
    reporttest::Plan plan;
    gallery::shoot(
        QStringLiteral("contacts-popover"),
        [&plan] {
            auto *popover = new ImportResourceViewController(plan.document.get());
            popover->setAttribute(Qt::WA_DeleteOnClose, false);
            // Called explicitly after construction, so the popover has its entries before it is
            // drawn.
            popover->getAllData();
            return popover;
        },
        QSize(260, 320));
    UserDefaults::setStandardFileForTesting(QString());
}

} // namespace
