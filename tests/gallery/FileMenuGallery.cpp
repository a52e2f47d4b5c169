/*
 * Renders the File menu, the Export panel, the template window and the template name sheet through
 * gallery::shoot. Each test hands over a lambda that builds a fresh widget, because shoot calls it
 * once per appearance and deletes the result after the render. What those widgets lean on, such as
 * the document, the temporary folder or the template manager, lives in the test body and so
 * outlasts both renders.
 */
#include "Gallery.h"

#include "app/exchange/ExportDialog.h"
#include "app/exchange/ExportFormats.h"
#include "app/menus/FileMenu.h"
#include "app/window/MainWindowController.h"
#include "app/exchange/TemplateWindows.h"
#include "document/TemplateManager.h"
#include "document/VLDocument.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The File menu of a document window, as it opens.
TEST(FileMenuGallery, TheFileMenu)
{
    std::unique_ptr<VLDocument> document = VLDocument::initWithType(VLDocument::nativeTypeName());
    auto *controller = new MainWindowController(); // the window owns it
    controller->setDocument(document.get());
    gallery::shoot(QStringLiteral("file-menu"), [controller] {
        auto *menu = new MenuFile(controller, nullptr);
        menu->validateItems();
        return menu;
    });
    // The document is detached while it still exists; the unique_ptr frees it only at the end of
    // the test, after the window has gone.
    controller->setDocument(nullptr);
    delete controller->window();
}

// The Export panel with a picture format chosen, so the content choice shows.
TEST(FileMenuGallery, TheExportPanel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    gallery::shoot(
        QStringLiteral("export-panel"),
        [&dir] {
            auto *dialog = new ExportDialog(nullptr, QStringLiteral("Office move.vpj"));
            dialog->setDirectory(dir.path());
            dialog->popupButtonFormat()->setCurrentIndex(ExportFormats::PNG);
            return dialog;
        },
        QSize(720, 480));
}

TEST(FileMenuGallery, TheTemplateWindowAndNameSheet)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared after the folder, so it is destroyed before the folder is removed.
    TemplateManager manager(dir.filePath(QStringLiteral("Support")));
    gallery::shoot(
        QStringLiteral("template-preferences"),
        [&manager] {
            auto *window = new TemplatePreferencesWindowController(&manager);
            window->viewController()->selectTemplate(QStringLiteral("Software Development"));
            return window;
        },
        QSize(420, 320));
    gallery::shoot(QStringLiteral("template-name"), [] {
        auto *sheet = new TemplateNameWindowController();
        sheet->textFieldFilename()->setText(QStringLiteral("Office move"));
        return sheet;
    });
}
