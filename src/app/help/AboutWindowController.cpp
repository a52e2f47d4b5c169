#include "app/help/AboutWindowController.h"

#include "app/startup/ShellImages.h"
#include "platform/ApplicationInfo.h"
#include "platform/Date.h"
#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"
#include "ui/controls/HyperlinkTextField.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Target and text are escaped because both land in HTML. The three values go into one arg() call
// on purpose: a mail target carries sequences such as "%3A" and "%20", which chained arg() calls
// would take for place markers and overwrite.
QString link(const QString &target, const QString &text)
{
    // The platform's blue, lighter on a dark window.
    const QString colour = AppColors::isDarkAppearance() ? QStringLiteral("#4c9bff") : QStringLiteral("#0a64d8");
    return QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none;\">%3</a>")
        .arg(target.toHtmlEscaped(), colour, text.toHtmlEscaped());
}

} // namespace

// The window is made on the first call, which must come after the QApplication exists. It is not
// set to delete on close, so closing only hides it and the static pointer stays valid.
AboutWindowController *AboutWindowController::defaultController()
{
    // Lives for the rest of the run, like the application's other shared windows.
    static AboutWindowController *controller = new AboutWindowController;
    return controller;
}

AboutWindowController::AboutWindowController() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(TQLocalized::string(QStringLiteral("About %1")).arg(applicationName()));
    // Only the width is fixed; the height follows the texts, through adjustSize() once they are
    // set.
    setFixedWidth(340);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    m_name = new QLabel(this);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setFont(AppFonts::SFProTextMedium17());
    m_version = new QLabel(this);
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setFont(AppFonts::SFProTextRegular12());
    m_copyright = new QLabel(this);
    m_copyright->setAlignment(Qt::AlignCenter);
    m_copyright->setFont(AppFonts::SFProTextLight11());
    m_copyright->setWordWrap(true);
    m_site = new HyperlinkTextField(this);
    m_email = new HyperlinkTextField(this);
    for (HyperlinkTextField *line : {m_site, m_email})
        connect(line, &HyperlinkTextField::linkOpened, this, [](const QUrl &url) { QDesktopServices::openUrl(url); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(6);
    layout->addWidget(m_icon);
    layout->addSpacing(6);
    layout->addWidget(m_name);
    layout->addWidget(m_version);
    layout->addSpacing(8);
    layout->addWidget(m_copyright);
    layout->addWidget(m_site);
    layout->addWidget(m_email);
}

void AboutWindowController::keyPressEvent(QKeyEvent *event)
{
    // It closes as the application's other small windows do.
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Close)) {
        close();
        return;
    }
    // Other keys go on to QWidget, which leaves them unaccepted so that they can travel further.
    QWidget::keyPressEvent(event);
}

QString AboutWindowController::applicationName()
{
    return QStringLiteral("Velmora");
}

QString AboutWindowController::supportMailAddress(const QString &supportAddress, const QString &productName)
{
    // The whole subject is encoded, the colon and the space too: "Support: Velmora" becomes
    // "Support%3A%20Velmora". The encoded form is plain ASCII, so fromLatin1 loses nothing.
    const QString subject =
        QStringLiteral("%1 %2").arg(TQLocalized::string(QStringLiteral("Support:")), productName);
    return QStringLiteral("mailto:%1?subject=%2")
        .arg(supportAddress, QString::fromLatin1(QUrl::toPercentEncoding(subject)));
}

QString AboutWindowController::siteLineHtml(const QString &siteAddress)
{
    if (siteAddress.isEmpty())
        return {};
    const QUrl url(siteAddress);
    // The line shows just the host when the address has one. An address without a scheme parses as
    // a path with an empty host, and is then shown as given; the link keeps the full address
    // either way.
    const QString display = url.host().isEmpty() ? siteAddress : url.host();
    return QStringLiteral("<div align=\"center\">%1%2</div>")
        .arg(TQLocalized::string(QStringLiteral("Web site: ")).toHtmlEscaped(), link(siteAddress, display));
}

QString AboutWindowController::supportLineHtml(const QString &supportAddress, const QString &productName)
{
    if (supportAddress.isEmpty())
        return {};
    return QStringLiteral("<div align=\"center\">%1%2</div>")
        .arg(TQLocalized::string(QStringLiteral("Support:")).toHtmlEscaped(),
             link(supportMailAddress(supportAddress, productName), supportAddress));
}

// Only the first call's addresses count. Later calls show the window as it was filled, even when
// they pass others.
void AboutWindowController::showWindow(const QString &siteAddress, const QString &supportAddress)
{
    if (!m_loaded) {
        m_loaded = true;
        windowDidLoad(siteAddress, supportAddress);
    }
    show();
    // show() alone does not bring forward a window that is already open behind others.
    raise();
    activateWindow();
}

void AboutWindowController::windowDidLoad(const QString &siteAddress, const QString &supportAddress)
{
    m_icon->setPixmap(shellimages::applicationIcon().pixmap(128, 128));
    m_name->setText(applicationName());
    m_version->setText(ApplicationInfo::shortVersionString());
    const int year = DateLib::year(Date::now());
    m_copyright->setText(TQLocalized::string(QStringLiteral("Copyright © %1 The Velmora developers. All rights reserved."))
                             .arg(year));
    const QString site = siteLineHtml(siteAddress);
    m_site->setHtml(site);
    // A hidden field takes no room in the layout, so a missing address leaves no blank line.
    m_site->setVisible(!site.isEmpty());
    const QString support = supportLineHtml(supportAddress, applicationName());
    m_email->setHtml(support);
    m_email->setVisible(!support.isEmpty());
    adjustSize();
}
