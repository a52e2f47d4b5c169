/*
 * Builds the Help menu and carries out its commands: help and video pages go to an external
 * browser, while the keyboard shortcuts appear in a window of their own. Pages pass through
 * openPage() to one replaceable opener shared by the whole process, and a failure comes back as a
 * reason that ends in an alert. The shortcuts page is HTML generated from the main window's
 * actions when it is opened, so no separate list has to be kept in step with the menus.
 */
#include "app/help/HelpMenu.h"

#include "app/startup/AppDelegate.h"
#include "app/window/MainWindowController.h"
#include "app/startup/ShellApplicationInfo.h"
#include "app/startup/ShellPanels.h"
#include "app/help/TQFeedbackManager.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "appearance/AppColors.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// A local file is passed as a plain path and other addresses fully encoded. Either way it is a
// single argument, so spaces in a path do not split it.
void openInBrowser(const QUrl &url, DesktopLauncher::Failure failed)
{
    DesktopLauncher::start(QStringLiteral("xdg-open"),
                           {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)},
                           std::move(failed));
}

// Returned by reference so that setUrlOpener() can replace it. Being static, a replacement holds
// for every menu and window of the process.
MenuHelp::UrlOpener &urlOpener()
{
    static MenuHelp::UrlOpener opener = openInBrowser;
    return opener;
}

QPointer<WebWindowController> &shortcutsWindow()
{
    // The window deletes itself on close, and the QPointer then turns null by itself; a plain
    // pointer would be left dangling.
    static QPointer<WebWindowController> window;
    return window;
}

// The menu title without its mnemonic marker.
QString plainTitle(QString title)
{
    // A doubled "&" stands for a real one and is parked as a control character while the single
    // markers are removed: "&Find && Replace" becomes "Find & Replace". Without the detour both
    // would vanish.
    title.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    title.remove(QLatin1Char('&'));
    title.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return title;
}

} // namespace

// ---- HelpWebView ----

HelpWebView::HelpWebView(QWidget *parent) : QWidget(parent), m_dark(AppColors::isDarkAppearance()) {}

void HelpWebView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::color(QStringLiteral("HelpFillColor")).toQColor());
}

// A switch between light and dark can bring several palette events, and a palette can change
// without such a switch. Comparing with m_dark lets the notification out once for each real
// change.
void HelpWebView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange && event->type() != QEvent::ApplicationPaletteChange)
        return;
    const bool dark = AppColors::isDarkAppearance();
    if (dark == m_dark)
        return;
    // Stored before posting, so a palette event set off by an observer finds the new value and
    // does not post again.
    m_dark = dark;
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ReportsChangedAppearance"), QVariant());
}

// ---- WebWindowController ----

WebWindowController::WebWindowController()
{
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("WebWindowController"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_webView = new QTextBrowser(this);
    m_webView->setObjectName(QStringLiteral("mainWebView"));
    m_webView->setFrameShape(QFrame::NoFrame);
    // The browser would otherwise load a clicked link into itself in place of the page. With this
    // off it still sends anchorClicked, and the link goes to openPage().
    m_webView->setOpenLinks(false);
    // Together with the transparent style sheet this lets the background painted beneath the text
    // show through.
    m_webView->viewport()->setAutoFillBackground(false);
    m_webView->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    connect(m_webView, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &url) { MenuHelp::openPage(url, url.toString(), this); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_webView);
    resize(560, 640);
    // A window of its own, outside every document window: it closes and quits with the keys they do.
    auto *closeItem = new QAction(TQLocalized::string(QStringLiteral("Close")), this);
    closeItem->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
    connect(closeItem, &QAction::triggered, this, &QWidget::close);
    // A shortcut works only once its action belongs to a widget; as this window has no menu to
    // hold the action, it is added to the window itself.
    addAction(closeItem);
    auto *quitItem = new QAction(TQLocalized::string(QStringLiteral("Quit")), this);
    quitItem->setShortcut(Qt::CTRL | Qt::Key_Q);
    connect(quitItem, &QAction::triggered, this, [] {
        if (AppDelegate *delegate = AppDelegate::shared())
            delegate->terminate();
    });
    addAction(quitItem);
}

// The title is fixed along with the page, so any HTML loaded here appears under "Keyboard
// Shortcuts".
void WebWindowController::loadPage(const QString &html)
{
    m_webView->setHtml(html);
    setWindowTitle(TQLocalized::string(QStringLiteral("Keyboard Shortcuts")));
}

// ---- MenuHelp ----

MenuHelp::MenuHelp(MainWindowController *controller, QWidget *parent)
    : QMenu(TQLocalized::string(QStringLiteral("&Help")), parent), m_controller(controller)
{
    setObjectName(QStringLiteral("MenuHelp"));
    m_itemHelp = addAction(TQLocalized::string(QStringLiteral("Help")), this, &MenuHelp::menuClickHelp);
    m_itemHelp->setShortcut(QKeySequence::HelpContents);
    m_itemHowToVideo = addAction(TQLocalized::string(QStringLiteral("How-To videos")), this,
                                 &MenuHelp::menuClickHowToVideo);
    m_itemKeyboardShortcuts = addAction(TQLocalized::string(QStringLiteral("Keyboard Shortcuts")), this,
                                        &MenuHelp::menuClickKeyboardShortcuts);
    addSeparator();
    m_itemFeedback = addAction(TQLocalized::string(QStringLiteral("Feedback")), this, &MenuHelp::menuClickFeedback);
}

// An empty function restores the default browser opener, so the stored opener can be called
// without a test.
void MenuHelp::setUrlOpener(UrlOpener opener)
{
    urlOpener() = opener ? std::move(opener) : UrlOpener(openInBrowser);
}

// Does nothing for an empty address. The title is used only in the alert, should the opener report
// a failure.
void MenuHelp::openPage(const QUrl &url, const QString &title, QWidget *parent)
{
    if (url.isEmpty())
        return;
    // The default opener reports from the event loop, perhaps long after the click, when the
    // parent may be closed. The QPointer is then null and the alert is given no parent instead of
    // a dead one.
    QPointer<QWidget> owner = parent;
    urlOpener()(url, [owner, url, title](const QString &reason) {
        AppDelegate *delegate = AppDelegate::shared();
        if (!delegate || !delegate->panels())
            return;
        // The alert names the place so that the user can open it by hand: a file as a native path,
        // anything else as its address.
        const QString where = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
        delegate->panels()->alert(
            owner, TQLocalized::string(QStringLiteral("“%1” could not be opened in a web browser.")).arg(title),
            TQLocalized::string(QStringLiteral("%1 The page lies at %2; open it in a browser of your choice."))
                .arg(reason, where));
    });
}

void MenuHelp::menuClickHelp()
{
    openHelp(m_controller ? m_controller->window() : nullptr, plainTitle(m_itemHelp->text()));
}

namespace {
// The views below the shell open the help pages through ui/, which cannot see this menu.
[[maybe_unused]] const bool g_helpOpenerSet = (helppages::setOpener([](QWidget *parent) { MenuHelp::openHelp(parent); }), true);
} // namespace

// Serves both the menu item and the opener registered above, which passes no title and so gets the
// plain "Help" in a failure alert.
void MenuHelp::openHelp(QWidget *parent, const QString &title)
{
    // A window open without the application around it (as in its tests) still finds the shipped pages.
    AppDelegate *delegate = AppDelegate::shared();
    const QString path = delegate ? delegate->applicationInfo()->helpPath()
                                  : QUrl::fromLocalFile(ShellApplicationInfo::helpDirectory() + QStringLiteral("/index.html")).toString();
    openPage(QUrl(path), title.isEmpty() ? TQLocalized::string(QStringLiteral("Help")) : title, parent);
}

// Unlike the help page there is no fallback address: without the application delegate the command
// does nothing.
void MenuHelp::menuClickHowToVideo()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        openPage(QUrl(delegate->applicationInfo()->howToVideoPath()), plainTitle(m_itemHowToVideo->text()),
                 m_controller ? m_controller->window() : nullptr);
}

void MenuHelp::menuClickFeedback()
{
    TQFeedbackManager::shared().feedbackSheetAlert(QString());
}

// Null before the first opening and again once the closed window has been deleted.
WebWindowController *MenuHelp::keyboardShortcutsWindowController()
{
    return shortcutsWindow();
}

// A visible window is raised with the page it already has. In any other case a new one is made, so
// changed shortcuts show up after closing and opening it again.
void MenuHelp::menuClickKeyboardShortcuts()
{
    QPointer<WebWindowController> &window = shortcutsWindow();
    if (window && window->isVisible()) {
        window->raise();
        window->activateWindow();
        return;
    }
    // A window that still exists but is hidden is given up, as the pointer is about to take the
    // new one. deleteLater() leaves it alive until control returns to the event loop.
    if (window)
        window->deleteLater();
    window = new WebWindowController;
    window->setIsHelp(false);
    window->loadPage(shortcutsPage(m_controller));
    // Centres the window by subtracting its own middle from the screen's. With 560 by 640 on a
    // 1920 by 1080 screen at the origin, (959, 539) less (279, 319) puts the corner at (680, 220).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->geometry().center() - window->rect().center());
    window->show();
}

// Walks the menus first and then the window's remaining actions, turning each command that has a
// key into a table row. Without a main window the page has only its heading.
QString MenuHelp::shortcutsPage(MainWindowController *controller)
{
    QString html = QStringLiteral("<html><body style=\"font-family: 'DejaVu Sans', sans-serif;\">");
    html += QStringLiteral("<h2>%1</h2>").arg(TQLocalized::string(QStringLiteral("Keyboard Shortcuts")).toHtmlEscaped());
    if (!controller || !controller->window())
        return html + QStringLiteral("</body></html>");
    // The mnemonic marker is removed before escaping; afterwards the "&" of an entity such as
    // "&amp;amp;" would be taken for one.
    auto row = [](const QString &title, const QString &keys) {
        return QStringLiteral("<tr><td width=\"65%\" style=\"padding: 3px 16px 3px 0;\">%1</td>"
                              "<td style=\"padding: 3px 0; font-weight: 600;\">%2</td></tr>")
            .arg(plainTitle(title).toHtmlEscaped(), keys.toHtmlEscaped());
    };
    // Only the title is escaped, as the rows are finished HTML. They are appended after arg() has
    // run, so a "%1" in a command's title is not replaced.
    auto section = [](const QString &title, const QString &rows) {
        return QStringLiteral("<tr><td colspan=\"2\" style=\"padding-top: 12px; font-size: large; font-weight: 600;\">"
                              "%1</td></tr>")
                   .arg(title.toHtmlEscaped())
               + rows;
    };
    // Every key a command answers to, not only the one its menu item shows.
    auto keys = [](const QAction *action) {
        QStringList texts;
        for (const QKeySequence &sequence : action->shortcuts())
            texts << sequence.toString(QKeySequence::NativeText);
        return texts.join(QStringLiteral(", "));
    };
    QString sections;
    // Shared by both passes: an action found in two menus is listed where it first appears, and
    // the pass over the window's actions skips those the menus have shown.
    QSet<const QAction *> listed;
    // Menu by menu, as the menu bar shows them; submenus under their menu.
    std::function<void(const QMenu *, QString &)> collect = [&](const QMenu *menu, QString &rows) {
        for (const QAction *action : menu->actions()) {
            if (action->menu()) {
                // The submenu's rows go into the same string at the place where the submenu
                // stands, so they get no heading of their own.
                collect(action->menu(), rows);
                continue;
            }
            if (action->shortcut().isEmpty() || listed.contains(action))
                continue;
            listed.insert(action);
            rows += row(action->text(), keys(action));
        }
    };
    for (const QAction *top : controller->window()->menuBar()->actions()) {
        if (!top->menu())
            continue;
        QString rows;
        collect(top->menu(), rows);
        // A menu in which no command has a key leaves no empty heading behind.
        if (rows.isEmpty())
            continue;
        sections += section(plainTitle(top->text()), rows);
    }
    // Window commands outside the menus.
    QString others;
    // findChildren() searches the whole tree below the window and so meets menu actions again;
    // `listed` and the menu() test keep those and the submenu titles out.
    for (const QAction *action : controller->window()->findChildren<QAction *>()) {
        if (action->shortcut().isEmpty() || listed.contains(action) || action->menu())
            continue;
        listed.insert(action);
        others += row(action->text(), keys(action));
    }
    if (!others.isEmpty())
        sections += section(TQLocalized::string(QStringLiteral("Other")), others);
    // One table, so the keys line up from section to section.
    return html + QStringLiteral("<table width=\"100%\">") + sections + QStringLiteral("</table></body></html>");
}
