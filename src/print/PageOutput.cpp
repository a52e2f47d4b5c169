/*
 * Surrounds the page loop of a long output: it asks before many pages, reports progress with a way
 * to cancel, and keeps an unfinished file away from the chosen name. PageCountQuestion borrows the
 * output's scale pane while the dialog lives and recounts as its fields change. PageProgress is
 * stepped after each page and then finished. PrintFileAside redirects the printer on construction,
 * so it has to exist before printing starts and be ended with the outcome afterwards.
 */
#include "print/PageOutput.h"

#include "platform/AsideFile.h"
#include "platform/Localized.h"
#include "print/PrintScaleAccessory.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>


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

} // namespace

// Returned by reference so that the wait can be assigned; PageProgress reads it once, on
// construction, so a change reaches only later ones.
int &PageProgress::showAfterMs()
{
    // A short output finishes before any dialog would show.
    static int ms = 400;
    return ms;
}

// A total of 0 is held as 1. Without a window no dialog is made, and pageDone() and finish() then
// answer true throughout.
PageProgress::PageProgress(QWidget *window, const QString &title, qint64 total, const QString &label)
    : m_total(std::max<qint64>(1, total)), m_label(label)
{
    if (!window)
        return;
    m_progress = std::make_unique<WorkProgress>(window, QStringLiteral("PageProgress"), title,
                                                m_label.isEmpty() ? localized("Page %1 of %2").arg(number(0), number(m_total))
                                                                  : m_label,
                                                m_total, showAfterMs());
}

bool PageProgress::pageDone(qint64 done)
{
    if (!m_progress)
        return true;
    if (m_label.isEmpty())
        m_progress->setLabel(localized("Page %1 of %2").arg(number(done), number(m_total)));
    return m_progress->step(done);
}

bool PageProgress::finish()
{
    return !m_progress || m_progress->finish();
}

PrintFileAside::PrintFileAside(QPrinter &printer) : m_printer(printer)
{
    if (printer.outputFileName().isEmpty())
        return;
    m_target = QFileInfo(printer.outputFileName()).absoluteFilePath();
    // Leftovers go before the new hidden file is made, so this print's own file is not there to be
    // swept up with them.
    AsideFile::removeLeftovers(QFileInfo(m_target).absolutePath());
    m_hidden = AsideFile::create(m_target, &m_error);
    // If no hidden file could be made the printer keeps the chosen name, so ready() has to be
    // asked before printing.
    if (!m_hidden.isEmpty())
        printer.setOutputFileName(m_hidden);
}

PrintFileAside::~PrintFileAside()
{
    // After end() has run this changes nothing, because m_ended is set.
    end(false);
}

bool PrintFileAside::ready(QString *error) const
{
    if (error && !m_error.isEmpty())
        *error = m_error;
    return m_error.isEmpty();
}

bool PrintFileAside::end(bool printed, QString *error)
{
    // A print to a printer, a second call and a failed start all stop here: no file is moved or
    // removed, and the answer is `printed` unless an error was kept.
    if (m_ended || m_hidden.isEmpty())
        return printed && ready(error);
    m_ended = true;
    m_printer.setOutputFileName(m_target);
    if (printed)
        return AsideFile::putInPlace(m_hidden, m_target, error);
    QFile::remove(m_hidden);
    return false;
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
        // setParent() hides a widget, hence the show() below; the old parent was noted first so
        // the destructor can hand the pane back.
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
        // The pane has to leave before QWidget's destructor runs, which deletes the children it
        // still has. If the old parent is gone, m_paneParent is null and the pane ends up without
        // a parent.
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
