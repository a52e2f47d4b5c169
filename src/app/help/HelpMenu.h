#pragma once

#include "app/help/DesktopLauncher.h"

#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class MainWindowController;
class QMenuBar;
class QTextBrowser;

// The background of the help windows; says so when the appearance switches between light and dark.
class HelpWebView : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWebView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_dark;
};

// A window that shows one page of the application's own: the keyboard shortcuts.
class WebWindowController : public HelpWebView
{
    Q_OBJECT
public:
    WebWindowController();

    QTextBrowser *mainWebView() const { return m_webView; }
    bool isHelp() const { return m_isHelp; }
    void setIsHelp(bool value) { m_isHelp = value; }
    // Shows the page; links that leave the application open in the browser.
    void loadPage(const QString &html);

private:
    QTextBrowser *m_webView;
    bool m_isHelp = false;
};

// The Help menu of a document window: the help pages and how-to videos (in the browser), the
// keyboard shortcuts (in a window of the application's own), feedback by e-mail, and About.
class MenuHelp : public QMenu
{
    Q_OBJECT
public:
    MenuHelp(MainWindowController *controller, QWidget *parent);

    QAction *itemHelp() const { return m_itemHelp; }
    QAction *itemKeyboardShortcuts() const { return m_itemKeyboardShortcuts; }
    QAction *itemFeedback() const { return m_itemFeedback; }
    QAction *itemHowToVideo() const { return m_itemHowToVideo; }

    void menuClickHelp();
    // The help pages, from wherever help is asked for.
    // The help pages in the browser; an alert over `parent` says where they lie when none can be started.
    static void openHelp(QWidget *parent = nullptr, const QString &title = QString());
    void menuClickHowToVideo();
    void menuClickKeyboardShortcuts();
    void menuClickFeedback();

    // The one shortcuts window, while it exists.
    static WebWindowController *keyboardShortcutsWindowController();
    // How addresses reach the browser (xdg-open unless set; tests give their own). `failed` hears
    // when no browser could show the page.
    using UrlOpener = std::function<void(const QUrl &url, DesktopLauncher::Failure failed)>;
    static void setUrlOpener(UrlOpener opener);
    // Opens the page in the browser; when that fails, an alert on `parent` names the page and says
    // where it lies, so that it can be opened by hand.
    static void openPage(const QUrl &url, const QString &title, QWidget *parent);

    // The shortcuts page of a window, made from the shortcuts its actions have at this moment, so
    // that the page never disagrees with the menus.
    static QString shortcutsPage(MainWindowController *controller);

private:

    QPointer<MainWindowController> m_controller;
    QAction *m_itemHelp;
    QAction *m_itemKeyboardShortcuts;
    QAction *m_itemFeedback;
    QAction *m_itemHowToVideo;
};
