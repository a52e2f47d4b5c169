// The Help menu of a document window, the shortcuts page against the window's actions, the About
// window, and feedback by e-mail with and without the anonymised copy.
#include "app/help/AboutWindowController.h"
#include "app/menus/WindowCommands.h"
#include "app/help/HelpMenu.h"
#include "app/startup/ShellApplicationInfo.h"
#include "app/help/TQFeedbackManager.h"

#include "../ShellFixture.h"
#include "model/Project.h"
#include "platform/ApplicationInfo.h"
#include "ui/controls/HyperlinkTextField.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrlQuery>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Drives the Help menu of an untitled document window through its actions and checks which pages,
// windows, mails and alerts come of it. SetUp swaps the page opener and the mail launcher, which
// outlive a single test, for recorders that fill `opened` and `mails`; TearDown puts the real ones
// back. A mail's texts are checked by taking its last argument apart with decode(). Two tests
// bring the real launchers back themselves and point PATH at a temporary folder where a shell
// script may stand for the desktop's helper, then process events until the script has run or an
// alert shows.
struct Mail
{
    QString program;
    // The mail address comes last; an attached file stands before it as two entries, `--attach`
    // and the path.
    QStringList arguments;
};

// What a mail address says once decoded: its recipient, subject and body.
struct MailAddress
{
    QString recipient;
    QString subject;
    // Line ends stay as the address carries them, so expected texts are written with \r\n.
    QString body;
};

// Splits first and percent-decodes each part afterwards, so an encoded separator stays inside its
// text: "mailto:?subject=a%26b&body=c%3Dd" gives an empty recipient, the subject "a&b" and the
// body "c=d". Decoding the whole address first would cut that subject at its "&". Keys other than
// subject and body are passed over.
MailAddress decode(const QString &address)
{
    MailAddress result;
    // Drops the length of the scheme without comparing it, so the argument has to be a mailto
    // address.
    const QString rest = address.mid(QStringLiteral("mailto:").size());
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    result.recipient = QUrl::fromPercentEncoding(rest.left(question).toLatin1());
    for (const QString &pair : rest.mid(question + 1).split(QLatin1Char('&'))) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first "=", so a further "=" in the value is kept.
        const QString value = QUrl::fromPercentEncoding(pair.section(QLatin1Char('='), 1).toLatin1());
        if (key == QLatin1String("subject"))
            result.subject = value;
        else if (key == QLatin1String("body"))
            result.body = value;
    }
    return result;
}

class HelpAndFeedbackTest : public shelltest::ShellTest
{
protected:
    // The base fixture comes first because openUntitled() needs the application it sets up. Both
    // recorders capture `this`, so they must not outlive the test; TearDown takes them out again.
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        // Marks the new document as unchanged, so tests can close its window or quit without
        // queuing an answer for unsaved changes.
        controller->document()->updateChangeCount(VLDocument::kChangeCleared);
        TQFeedbackManager::shared().setMailLauncher(
            [this](const QString &program, const QStringList &arguments, DesktopLauncher::Failure) {
                mails.push_back({program, arguments});
            });
        MenuHelp::setUrlOpener([this](const QUrl &url, DesktopLauncher::Failure) { opened << url; });
    }
    // Does not touch `controller`, since some tests have already closed the document window by
    // then. The temporary folders go first, while the manager still lists them, and the base
    // fixture is torn down last, after the closed windows are deleted.
    void TearDown() override
    {
        TQFeedbackManager::shared().removeTemporaryFolders();
        TQFeedbackManager::shared().setMailLauncher(nullptr);
        MenuHelp::setUrlOpener(nullptr);
        // The shortcuts window belongs to no document window, so closing documents would leave it
        // standing; a test that ends with it open must not hand it on to the next one.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(widget) || qobject_cast<WebWindowController *>(widget))
                widget->close();
        }
        flushDeletes();
        shelltest::ShellTest::TearDown();
    }
    // Looks the menu up by type among the window's children at each call, so it needs the document
    // window to be open still.
    MenuHelp *helpMenu() const { return controller->window()->findChild<MenuHelp *>(); }

    MainWindowController *controller = nullptr;
    std::vector<Mail> mails;
    QList<QUrl> opened;
};

// Goes through the menu items themselves, so the wiring of each action is tested along with the
// address it opens. The recorder keeps the order of the triggers: the help page is entry 0, the
// video page entry 1.
TEST_F(HelpAndFeedbackTest, HelpItemsOpenTheShippedPagesInTheBrowser)
{
    MenuHelp *menu = helpMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(controller->window()->menuBar()->actions().contains(menu->menuAction()));
    menu->itemHelp()->trigger();
    menu->itemHowToVideo()->trigger();
    // Has to stop the test on a wrong count, as the entries are read by index below.
    ASSERT_EQ(opened.size(), 2);
    for (const QUrl &url : opened) {
        EXPECT_TRUE(url.isLocalFile()) << url.toString().toStdString();
        EXPECT_TRUE(QFile::exists(url.toLocalFile())) << url.toString().toStdString();
    }
    EXPECT_TRUE(opened.at(0).toLocalFile().endsWith(QLatin1String("index.html")));
    EXPECT_TRUE(opened.at(1).toLocalFile().endsWith(QLatin1String("how-to.html")));
}

// Checks from the window's side: every action with a shortcut is looked for on the page, so a
// command that gains a key without showing up there makes this test fail.
TEST_F(HelpAndFeedbackTest, ShortcutsPageListsEveryShortcutTheWindowHas)
{
    MenuHelp *menu = helpMenu();
    menu->itemKeyboardShortcuts()->trigger();
    WebWindowController *window = MenuHelp::keyboardShortcutsWindowController();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Keyboard Shortcuts"));
    const QString page = window->mainWebView()->toPlainText();
    int checked = 0;
    for (const QAction *action : controller->window()->findChildren<QAction *>()) {
        if (action->shortcut().isEmpty())
            continue;
        QString title = action->text();
        // The menu text carries an ampersand before its mnemonic letter, which the page's plain
        // text does not show.
        title.remove(QLatin1Char('&'));
        EXPECT_TRUE(page.contains(title)) << title.toStdString();
        // Every key of the command, not only the one its menu item shows.
        for (const QKeySequence &keys : action->shortcuts())
            EXPECT_TRUE(page.contains(keys.toString(QKeySequence::NativeText))) << title.toStdString();
        ++checked;
    }
    // Without this the loop would pass just as well if no action had a shortcut.
    EXPECT_GT(checked, 0);
    // Delete's second key, Zoom In's second key and the completion keys, each ending its cell.
    const QString html = MenuHelp::shortcutsPage(controller);
    // The character before the key matters as much as the cell's end: "Alt+=" is also the tail of
    // "Ctrl+Alt+=", so a plain search would find it where only the longer key is listed. A space
    // before it means it follows other text in the cell, ">" that it opens the cell.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Equal),
                                     QKeySequence(Qt::ALT | Qt::Key_Minus), QKeySequence(Qt::ALT | Qt::Key_Equal)})
        EXPECT_TRUE(html.contains(QStringLiteral(" ") + keys.toString(QKeySequence::NativeText) + QStringLiteral("</td>"))
                    || html.contains(QStringLiteral(">") + keys.toString(QKeySequence::NativeText) + QStringLiteral("</td>")))
            << keys.toString().toStdString();

    // Shown: the same window comes forward; closed: a new one.
    menu->itemKeyboardShortcuts()->trigger();
    // Compares pointers, as a second window with the same content would otherwise go unnoticed.
    EXPECT_EQ(MenuHelp::keyboardShortcutsWindowController(), window);
    window->close();
    // Deletes the closed window now, so the next trigger cannot meet one that is only waiting for
    // deletion. After this `window` must not be used.
    flushDeletes();
    menu->itemKeyboardShortcuts()->trigger();
    ASSERT_NE(MenuHelp::keyboardShortcutsWindowController(), nullptr);
    EXPECT_TRUE(MenuHelp::keyboardShortcutsWindowController()->isVisible());
}

// The shortcuts window stands apart from every document window, yet closes with Ctrl+W and Esc and
// quits with Ctrl+Q as they do.
TEST_F(HelpAndFeedbackTest, ShortcutsWindowClosesAndQuitsWithTheWindowKeys)
{
    // Shortcuts go to the active window only, so the helper waits until the shortcuts window is
    // active and puts the focus in its text view, where the keys are sent. It returns null if no
    // window was made, which callers check.
    auto showShortcuts = [this]() -> WebWindowController * {
        helpMenu()->itemKeyboardShortcuts()->trigger();
        WebWindowController *window = MenuHelp::keyboardShortcutsWindowController();
        if (window) {
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
            window->mainWebView()->setFocus();
        }
        return window;
    };
    for (const QKeyCombination key : {QKeyCombination(Qt::CTRL | Qt::Key_W), QKeyCombination(Qt::Key_Escape)}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        // A guarded pointer, because closing may delete the window: it then turns null instead of
        // dangling, and the check below accepts either a deleted or a hidden window.
        QPointer<WebWindowController> window = showShortcuts();
        ASSERT_NE(window, nullptr);
        QTest::keyClick(window->mainWebView(), key.key(), key.keyboardModifiers());
        flushDeletes();
        EXPECT_TRUE(!window || !window->isVisible());
        // Ctrl+W must close the shortcuts window alone and not reach the document window behind
        // it.
        EXPECT_EQ(delegate->windowControllers().size(), 1);
    }
    QPointer<WebWindowController> window = showShortcuts();
    ASSERT_NE(window, nullptr);
    // Comes last because it closes the document window as well, after which helpMenu() can no
    // longer be called.
    QTest::keyClick(window->mainWebView(), Qt::Key_Q, Qt::ControlModifier);
    flushDeletes();
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
}

TEST_F(HelpAndFeedbackTest, AboutShowsOneWindowWithNameVersionAndNoLinksToNowhere)
{
    // The application menu's About.
    controller->commands()->action(WindowCommands::About)->trigger();
    AboutWindowController *about = AboutWindowController::defaultController();
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->appNameLabel()->text(), QStringLiteral("Velmora"));
    EXPECT_EQ(about->appVersionLabel()->text(), ApplicationInfo::shortVersionString());
    EXPECT_FALSE(about->appIconImageView()->pixmap().isNull());
    // The application has neither a site nor a support address.
    EXPECT_FALSE(about->siteLabel()->isVisible());
    // A label counts as invisible whenever its window is hidden, so this check and the one before
    // it mean something only because `about` was found visible above.
    EXPECT_FALSE(about->emailLabel()->isVisible());
    delegate->about();
    // Asking again, by another way than the menu, must reuse the window already open.
    EXPECT_EQ(AboutWindowController::defaultController(), about);
    about->close();

    // With addresses the lines carry links; the subject is encoded.
    EXPECT_TRUE(AboutWindowController::siteLineHtml(QString()).isEmpty());
    EXPECT_TRUE(AboutWindowController::supportLineHtml(QString(), QStringLiteral("Velmora")).isEmpty());
    // The subject is built as "Support: " and the name, then encoded as a whole: ":" becomes %3A,
    // each space %20 and "&" %26, so the name cannot start another field of the address.
    EXPECT_EQ(AboutWindowController::supportMailAddress(QStringLiteral("help@example.org"), QStringLiteral("Vel mora&Co")),
              QStringLiteral("mailto:help@example.org?subject=Support%3A%20Vel%20mora%26Co"));
    EXPECT_TRUE(AboutWindowController::siteLineHtml(QStringLiteral("https://example.org/x"))
                    .contains(QStringLiteral("href=\"https://example.org/x\"")));
}

// The About window closes from the keyboard, as a small window does; the document window stays.
TEST_F(HelpAndFeedbackTest, AboutClosesWithEscapeAndCloseWindowKeys)
{
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Esc", Qt::Key_Escape, Qt::NoModifier}, {"Ctrl+W", Qt::Key_W, Qt::ControlModifier}};
    for (const auto &press : keys) {
        SCOPED_TRACE(press.name);
        controller->commands()->action(WindowCommands::About)->trigger();
        AboutWindowController *about = AboutWindowController::defaultController();
        ASSERT_TRUE(about->isVisible());
        about->activateWindow();
        // Keys go where a person's would, to the focused control; if nothing in the window has the
        // focus, the window itself takes them.
        QWidget *target = about->focusWidget() ? about->focusWidget() : about;
        QTest::keyClick(target, press.key, press.modifiers);
        QCoreApplication::processEvents();
        EXPECT_FALSE(about->isVisible());
        flushDeletes();
        EXPECT_EQ(delegate->windowControllers().size(), 1);
        // Has no effect after a key that worked; after one that failed it lets the next key start
        // from a closed window.
        about->close();
    }
}

// Builds the arguments, decodes the address again and compares the texts, so separators, percent
// signs, accents, outer spaces and each kind of line end have to survive the round trip.
TEST_F(HelpAndFeedbackTest, MailArgumentsCarryTextsWhole)
{
    const struct
    {
        const char *recipient;
        const char *subject;
        const char *body;
    } cases[] = {
        {"", "Feedback on Velmora", "plain"},
        {"", "Tom & Jerry = friends?", "a & b\nc = d\n\n#1 100% sure"},
        {"support@example.org", "Grüße aus Köln", "Zeile 1\nZeile 2 – ünïcödé 日本語"},
        {"", "  spaces  ", "line\r\nwindows\rold mac"},
    };
    for (const auto &c : cases) {
        const QString subject = QString::fromUtf8(c.subject);
        const QString body = QString::fromUtf8(c.body);
        const QStringList arguments =
            TQFeedbackManager::mailArguments(QString::fromUtf8(c.recipient), subject, body, QStringLiteral("/tmp/a b.vpj"));
        // Four entries: one leading option, `--attach`, the path and the address. The path keeps
        // its space, as it is an argument of its own.
        ASSERT_EQ(arguments.size(), 4) << c.subject;
        EXPECT_EQ(arguments.at(1), QStringLiteral("--attach"));
        EXPECT_EQ(arguments.at(2), QStringLiteral("/tmp/a b.vpj"));
        const QString address = arguments.last();
        // One argument, nothing a shell or the address syntax would split on.
        for (QChar forbidden : {QLatin1Char(' '), QLatin1Char('\n'), QLatin1Char('\r'), QLatin1Char('#')})
            EXPECT_FALSE(address.contains(forbidden)) << c.subject;
        // The one "&" left is the separator between subject and body; those in "Tom & Jerry" or "a
        // & b" must have been encoded.
        EXPECT_EQ(address.count(QLatin1Char('&')), 1) << c.subject;
        const MailAddress decoded = decode(address);
        EXPECT_EQ(decoded.recipient, QString::fromUtf8(c.recipient));
        EXPECT_EQ(decoded.subject, subject);
        QString expectedBody = body;
        // The pair has to be replaced before the lone \r, or each \r\n would turn into two line
        // ends. "line\r\nwindows\rold mac" becomes "line\nwindows\nold mac" here and
        // "line\r\nwindows\r\nold mac" in the next step.
        expectedBody.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        expectedBody.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        EXPECT_EQ(decoded.body, expectedBody) << c.body;
    }
    EXPECT_FALSE(TQFeedbackManager::mailArguments({}, QStringLiteral("s"), QStringLiteral("b")).contains(QStringLiteral("--attach")));
}

// The question stays open when the trigger returns, so the test finds the box by its object name
// and clicks one of its buttons per case.
TEST_F(HelpAndFeedbackTest, FeedbackAsksThenComposesWithOrWithoutTheCopy)
{
    const struct
    {
        int button; // 0 without file, 1 include file, 2 cancel
        bool composed;
        bool attached;
    } cases[] = {{0, true, false}, {1, true, true}, {2, false, false}};
    for (const auto &c : cases) {
        mails.clear();
        helpMenu()->itemFeedback()->trigger();
        auto *box = controller->window()->findChild<QMessageBox *>(QStringLiteral("feedbackQuestion"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->buttons().size(), 3);
        QList<QAbstractButton *> buttons;
        // Collects the buttons by title, because a button box orders them by the desktop's style;
        // `c.button` can then index this list.
        for (const char *title : {"Send without File", "Include File", "Cancel"}) {
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QString::fromUtf8(title))
                    buttons << button;
            }
        }
        ASSERT_EQ(buttons.size(), 3);
        buttons.at(c.button)->click();
        // Deletes the answered box, so that the next round's findChild() cannot return it in place
        // of the new one.
        flushDeletes();
        ASSERT_EQ(mails.size(), c.composed ? 1u : 0u) << c.button;
        if (!c.composed)
            continue;
        const Mail &mail = mails.front();
        EXPECT_EQ(mail.program, QStringLiteral("xdg-email"));
        EXPECT_EQ(mail.arguments.contains(QStringLiteral("--attach")), c.attached);
        const MailAddress decoded = decode(mail.arguments.last());
        EXPECT_EQ(decoded.recipient, QString()); // no support address: the person fills it in
        EXPECT_EQ(decoded.subject, QStringLiteral("Feedback on Velmora"));
        EXPECT_TRUE(decoded.body.startsWith(QStringLiteral("\r\n\r\nPlease, do not delete the text below:\r\n\r\n1. Device model: ")));
        EXPECT_TRUE(decoded.body.contains(QStringLiteral("3. App version: ") + ApplicationInfo::shortVersionString()));
        if (c.attached) {
            const QString file = mail.arguments.at(mail.arguments.indexOf(QStringLiteral("--attach")) + 1);
            EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("Untitled-")));
            EXPECT_TRUE(file.endsWith(QLatin1String(".vpj")));
            EXPECT_TRUE(QFileInfo::exists(file));
            // Kept for the mail program until the application quits.
            ASSERT_EQ(TQFeedbackManager::shared().temporaryFolders().size(), 1);
            const QString folder = TQFeedbackManager::shared().temporaryFolders().first();
            // Sends the quit signal by name without ending the test process. With a direct
            // connection the manager's cleanup has run when the call returns, so the folder can be
            // checked at once.
            QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
            EXPECT_FALSE(QFileInfo::exists(folder));
            EXPECT_TRUE(TQFeedbackManager::shared().temporaryFolders().isEmpty());
        }
    }
}

// With no document there is nothing to attach and so nothing to ask: the call returns no box and
// has already handed over the mail.
TEST_F(HelpAndFeedbackTest, WithoutADocumentFeedbackComposesAtOnce)
{
    controller->window()->close();
    flushDeletes();
    ASSERT_EQ(delegate->currentDocument(), nullptr);
    EXPECT_EQ(TQFeedbackManager::shared().feedbackSheetAlert(QString()), nullptr);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_FALSE(mails.front().arguments.contains(QStringLiteral("--attach")));
    EXPECT_TRUE(decode(mails.front().arguments.last()).body.startsWith(QStringLiteral("\r\n\r\nPlease, do not delete")));
}

TEST_F(HelpAndFeedbackTest, ACopyThatCannotBeSavedIsLeftOutAndTheMessageSaysSo)
{
    // A temporary folder where nobody, root included, can make a folder.
    TQFeedbackManager::shared().setTemporaryRoot(QStringLiteral("/proc/velmora-no-such-folder"));
    const bool composed = TQFeedbackManager::shared().feedbackIncludeFileDocument(controller->document(), QStringLiteral("log line"));
    // Put back before any check, as the manager is shared and a failed assertion would carry the
    // unusable folder into later tests.
    TQFeedbackManager::shared().setTemporaryRoot(QString());
    EXPECT_TRUE(composed);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_FALSE(mails.front().arguments.contains(QStringLiteral("--attach")));
    const MailAddress decoded = decode(mails.front().arguments.last());
    // The text handed in goes ahead of the request line and ends with a line break of its own.
    EXPECT_TRUE(decoded.body.startsWith(QStringLiteral("\r\n\r\nlog line\r\nPlease, do not delete")));
    EXPECT_TRUE(decoded.body.contains(QStringLiteral("The copy of the project could not be attached")));
}

// The desktop's helpers as a machine may have them: missing, present but finding no browser or mail
// program (exit code 3), or handing the page on. The real launchers run them from PATH.
TEST_F(HelpAndFeedbackTest, AFailedBrowserOrMailProgramIsNamedWithWhereThePageLies)
{
    enum Command { Help, HowTo, FeedbackWithFile, FeedbackWithoutFile };
    const struct
    {
        const char *name;
        Command command;
        const char *helper;  // the helper's name on PATH, or none
        int exitCode;
        QStringList expected; // what the alert's information says; empty: no alert
    } cases[] = {
        {"no xdg-open", Help, nullptr, 0, {"xdg-utils", "index.html"}},
        {"no browser", HowTo, "xdg-open", 3, {"No program for it was found", "how-to.html"}},
        {"browser shows the page", Help, "xdg-open", 0, {}},
        {"no xdg-email", FeedbackWithFile, nullptr, 0, {"xdg-utils", "The copy of the project lies at", ".vpj"}},
        {"no mail program", FeedbackWithoutFile, "xdg-email", 3, {"No program for it was found"}},
    };
    // The environment belongs to the whole test process, so the old value is kept and put back in
    // each round.
    const QByteArray path = qgetenv("PATH");
    MenuHelp::setUrlOpener(nullptr);
    TQFeedbackManager::shared().setMailLauncher(nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panels->alerts.clear();
        // Each case gets a new folder as its entire PATH: a helper installed on the machine is not
        // found, and a script from an earlier case is gone.
        QTemporaryDir bin;
        ASSERT_TRUE(bin.isValid());
        const QString ran = bin.filePath(QStringLiteral("ran"));
        if (c.helper) {
            QFile script(bin.filePath(QString::fromUtf8(c.helper)));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            // The script writes its arguments to `ran`, which shows both that it was started and
            // with what, then ends with the case's exit code. It needs nothing from PATH: the
            // shell is named by its full path and echo is built into it.
            script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\nexit %2\n").arg(ran).arg(c.exitCode).toUtf8());
            script.close();
            script.setPermissions(script.permissions() | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(bin.path()));
        switch (c.command) {
        case Help: helpMenu()->itemHelp()->trigger(); break;
        case HowTo: helpMenu()->itemHowToVideo()->trigger(); break;
        case FeedbackWithFile:
        case FeedbackWithoutFile: {
            helpMenu()->itemFeedback()->trigger();
            auto *box = controller->window()->findChild<QMessageBox *>(QStringLiteral("feedbackQuestion"));
            ASSERT_NE(box, nullptr);
            const QString title = c.command == FeedbackWithFile ? QStringLiteral("Include File") : QStringLiteral("Send without File");
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == title)
                    button->click();
            }
            break;
        }
        }
        // Until the alert shows, or the helper has run and its end was seen.
        QElapsedTimer clock;
        clock.start();
        // An expected alert ends the wait at once. Where none is expected, the script must have
        // run and 300 ms must have passed since the start, which leaves time for its exit to be
        // seen and a wrong alert to appear. Ten seconds end the wait in any case, and the checks
        // below then fail.
        while (panels->alerts.isEmpty() && !(c.helper && c.expected.isEmpty() && QFileInfo::exists(ran) && clock.elapsed() > 300)
               && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        qputenv("PATH", path);
        flushDeletes();
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char('|')).toStdString();
            // The page itself reached the helper.
            QFile arguments(ran);
            ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
            EXPECT_TRUE(arguments.readAll().trimmed().endsWith("index.html"));
            continue;
        }
        // One alert adds two entries, its message and then its information, so two entries mean
        // exactly one alert.
        ASSERT_EQ(panels->alerts.size(), 2);
        const QString message = panels->alerts.at(0);
        const QString information = panels->alerts.at(1);
        if (c.command == Help || c.command == HowTo)
            EXPECT_TRUE(message.contains(c.command == Help ? QStringLiteral("Help") : QStringLiteral("How-To videos")))
                << message.toStdString();
        else
            EXPECT_TRUE(message.contains(QStringLiteral("mail program"))) << message.toStdString();
        for (const QString &part : c.expected)
            EXPECT_TRUE(information.contains(part)) << information.toStdString();
        if (c.command == Help || c.command == HowTo) {
            // The whole path of the shipped page, to open by hand.
            const QString page = QUrl(c.command == Help ? delegate->applicationInfo()->helpPath()
                                                        : delegate->applicationInfo()->howToVideoPath()).toLocalFile();
            EXPECT_TRUE(information.contains(page)) << information.toStdString();
        }
    }
}

TEST_F(HelpAndFeedbackTest, DeviceModelFallsBackToTheUnknownForm)
{
    // An empty model name gives the placeholder, so the mail's device line is never blank.
    EXPECT_EQ(TQFeedbackManager::deviceModelString(QString()), QStringLiteral("unknown ()"));
    EXPECT_EQ(TQFeedbackManager::deviceModelString(QStringLiteral("ThinkPad X1 Carbon\n")),
              QStringLiteral("ThinkPad X1 Carbon"));
    EXPECT_FALSE(TQFeedbackManager::systemVersion().isEmpty());
}

} // namespace

// On some desktops xdg-open stays until the browser it started closes. Quitting meanwhile leaves it
// running, browser and all: nothing the program started is still its own when it ends.
TEST_F(HelpAndFeedbackTest, AHelpPageStillOpeningAtQuitIsLeftRunning)
{
    // Only the real opener starts a process, which is what this test is about.
    MenuHelp::setUrlOpener(nullptr);
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString pidFile = bin.filePath(QStringLiteral("pid"));
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The process number is written to a side file and then renamed, so `pidFile` never exists
    // half written. `exec` lets sleep take over the shell's process, so the number written is that
    // of the process that keeps running.
    script.write(QStringLiteral("#!/bin/sh\necho $$ > '%1.part' && mv '%1.part' '%1'\nexec sleep 30\n").arg(pidFile).toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Put in front of the old PATH instead of replacing it, because the script needs mv and sleep
    // from there.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    helpMenu()->itemHelp()->trigger();
    qputenv("PATH", path);
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(pidFile) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QFile written(pidFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const pid_t helper = pid_t(written.readAll().trimmed().toLongLong());
    // Must stop the test: an unreadable number converts to 0, and kill() with 0 would signal the
    // test's own process group.
    ASSERT_GT(helper, 0);

    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    // A process object still running under the application would be ended along with it, so none
    // may be left in that state after the quit signal.
    for (QProcess *process : QCoreApplication::instance()->findChildren<QProcess *>())
        EXPECT_EQ(process->state(), QProcess::NotRunning) << process->program().toStdString();
    // Signal 0 delivers nothing and only asks whether the process exists; the result 0 means the
    // helper is still alive. It is then killed, so that no sleep outlasts the test.
    EXPECT_EQ(::kill(helper, 0), 0);
    ::kill(helper, SIGKILL);
    // Lets any late news of the killed helper arrive first; its end must not be reported as a
    // failed browser.
    QCoreApplication::processEvents();
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char('|')).toStdString();
}
