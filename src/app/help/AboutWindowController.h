#pragma once

#include <QLabel>
#include <QWidget>

class HyperlinkTextField;

// The About window: the application's icon, name, version, copyright and the maker's web and support
// addresses. One window for the whole application, made on first use and reused.
class AboutWindowController : public QWidget
{
    Q_OBJECT
public:
    static AboutWindowController *defaultController();

    QLabel *appIconImageView() const { return m_icon; }
    QLabel *appNameLabel() const { return m_name; }
    QLabel *appVersionLabel() const { return m_version; }
    QLabel *appCopyrightLabel() const { return m_copyright; }
    HyperlinkTextField *siteLabel() const { return m_site; }
    HyperlinkTextField *emailLabel() const { return m_email; }

    // The product name, as the bundle names it.
    static QString applicationName();
    // The support line's address: "mailto:" with the subject "Support: <name>" percent-encoded.
    static QString supportMailAddress(const QString &supportAddress, const QString &productName);
    // The site and support lines; empty when the address is empty (no link to nowhere).
    static QString siteLineHtml(const QString &siteAddress);
    static QString supportLineHtml(const QString &supportAddress, const QString &productName);

    // Shows the window in front, filled the first time.
    void showWindow(const QString &siteAddress, const QString &supportAddress);
    // Fills the window from the application information; runs once, when it is first shown.
    void windowDidLoad(const QString &siteAddress, const QString &supportAddress);

protected:
    // Esc and Ctrl+W close it.
    void keyPressEvent(QKeyEvent *event) override;

private:
    AboutWindowController();

    QLabel *m_icon;
    QLabel *m_name;
    QLabel *m_version;
    QLabel *m_copyright;
    HyperlinkTextField *m_site;
    HyperlinkTextField *m_email;
    bool m_loaded = false;
};
