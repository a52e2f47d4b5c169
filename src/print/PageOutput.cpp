#include "print/PageOutput.h"

#include "platform/Localized.h"
#include "print/PrintScaleAccessory.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace pageoutput {

namespace {

QString localized(const char *text)
{
    return TQLocalized::string(QString::fromUtf8(text));
}

QString number(qint64 value)
{
    return QLocale().toString(value);
}

// Events are handled this often while pages are drawn: enough for a live window and a heard Cancel,
// rare enough to cost nothing next to the pages.
constexpr qint64 kEventsEveryMs = 40;
} // namespace

int &PageProgress::showAfterMs()
{
    // A short output finishes before any dialog would show.
    static int ms = 400;
    return ms;
}

PageProgress::PageProgress(QWidget *window, const QString &title, qint64 total, const QString &label)
    : m_total(std::max<qint64>(1, total)), m_label(label)
{
    // The bar counts in steps an int holds.
    m_scale = int(std::max<qint64>(1, m_total / INT_MAX + 1));
    if (!window)
        return;
    m_dialog = std::make_unique<QProgressDialog>(window);
    m_dialog->setObjectName(QStringLiteral("PageProgress"));
    m_dialog->setWindowTitle(title);
    // The whole application waits: a quit or close asked from another window would take the pages'
    // window away while they are drawn.
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setCancelButtonText(localized("Cancel"));
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    // Shown here, never by the dialog's own timer: that would need the events handled before it shows.
    m_dialog->setMinimumDuration(INT_MAX);
    m_dialog->setRange(0, int(m_total / m_scale));
    m_dialog->setMinimumWidth(320);
    QObject::connect(m_dialog.get(), &QProgressDialog::canceled, m_dialog.get(), [this] { m_canceled = true; });
    show(0);
    m_sinceStart.start();
    m_sinceShown.start();
}

PageProgress::~PageProgress()
{
    if (m_dialog)
        m_dialog->hide();
}

void PageProgress::show(qint64 done)
{
    m_dialog->setLabelText(m_label.isEmpty() ? localized("Page %1 of %2").arg(number(done), number(m_total)) : m_label);
    // A modal progress dialog handles the events itself when its value is set.
    m_dialog->setValue(int(done / m_scale));
}

bool PageProgress::pageDone(qint64 done)
{
    if (m_canceled)
        return false;
    if (!m_dialog)
        return true;
    if (!m_dialog->isVisible()) {
        if (m_sinceStart.elapsed() < showAfterMs()) {
            // The windows repaint, but the person's input waits until the dialog holds every window.
            if (m_sinceShown.elapsed() >= kEventsEveryMs) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                m_sinceShown.restart();
            }
            return true;
        }
        show(done);
        m_dialog->show();
        QCoreApplication::processEvents();
        m_sinceShown.restart();
    } else if (m_sinceShown.elapsed() >= kEventsEveryMs || done >= m_total) {
        show(done);
        QCoreApplication::processEvents();
        m_sinceShown.restart();
    }
    // Cancel clicked, or the dialog cancelled by any other way (Escape, closing it).
    m_canceled = m_canceled || m_dialog->wasCanceled();
    return !m_canceled;
}

PageCountQuestion::PageCountQuestion(QWidget *parent, PrintScaleAccessory *pane, Counts counts)
    : QDialog(parent), m_pane(pane), m_counts(std::move(counts))
{
    setObjectName(QStringLiteral("PageCountQuestion"));
    setWindowTitle(localized("Many Pages"));
    // Asked in the middle of an output: every window waits, or a quit from another one would close
    // this one under its question.
    setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("pageCountText"));
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    auto *hint = new QLabel(localized("Set fewer pages across and down to print smaller, or go on."), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    if (m_pane) {
        // The output's own Content pane: what it sets is what the output uses, and what the next one starts from.
        m_paneParent = m_pane->parentWidget();
        m_pane->setParent(this);
        layout->addWidget(m_pane);
        m_pane->show();
        // Counted once the pane took the change.
        for (QObject *field : {static_cast<QObject *>(m_pane->scaleField()), static_cast<QObject *>(m_pane->widthField()),
                               static_cast<QObject *>(m_pane->heightField())}) {
            if (auto *spin = qobject_cast<QDoubleSpinBox *>(field))
                connect(spin, &QDoubleSpinBox::valueChanged, this, &PageCountQuestion::recount, Qt::QueuedConnection);
            else if (auto *box = qobject_cast<QSpinBox *>(field))
                connect(box, &QSpinBox::valueChanged, this, &PageCountQuestion::recount, Qt::QueuedConnection);
        }
    }
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *goOn = buttons->addButton(localized("Go On"), QDialogButtonBox::AcceptRole);
    goOn->setObjectName(QStringLiteral("goOnButton"));
    buttons->addButton(QDialogButtonBox::Cancel);
    goOn->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    recount();
}

PageCountQuestion::~PageCountQuestion()
{
    // The pane belongs to its output, not to the question.
    if (m_pane) {
        m_pane->hide();
        m_pane->setParent(m_paneParent);
    }
}

qint64 PageCountQuestion::pages() const
{
    if (!m_counts)
        return 0;
    const auto [across, down] = m_counts();
    return across * down;
}

void PageCountQuestion::recount()
{
    if (!m_counts)
        return;
    const auto [across, down] = m_counts();
    m_text->setText(localized("This makes %1 pages: %2 across and %3 down.")
                        .arg(number(across * down), number(across), number(down)));
}

} // namespace pageoutput
