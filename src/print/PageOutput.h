#pragma once

#include "print/PrintScaleAccessory.h"
#include "ui/WorkProgress.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QLabel;
class QPrinter;
class QProgressDialog;
class QWidget;

// What a long printout, export or preview needs around its page loop: progress that can be cancelled,
// and a word before it makes more pages than anyone would want by chance.
namespace pageoutput {

// Above this many pages an output first says how many it makes and offers to print smaller.
constexpr qint64 kManyPages = 300;

// The progress of one output, application-modal over `window`: "Page n of N" with a Cancel button. It shows
// only once the output has run a moment, and behaves as every work's progress does (see WorkProgress).
class PageProgress
{
public:
    // With `label`, that text shows instead of the page count (for the stages before any page).
    PageProgress(QWidget *window, const QString &title, qint64 total, const QString &label = {});
    PageProgress(const PageProgress &) = delete;
    PageProgress &operator=(const PageProgress &) = delete;

    // After each page; false once the person cancelled.
    bool pageDone(qint64 done);
    // Every page made: false when the person cancelled, also while the last one was made.
    bool finish();
    // How long an output runs before its progress shows (tests shorten it).
    static int &showAfterMs();
    bool wasCanceled() const { return m_progress && m_progress->wasCanceled(); }
    qint64 total() const { return m_total; }
    QProgressDialog *dialog() const { return m_progress ? m_progress->dialog() : nullptr; }

private:
    std::unique_ptr<WorkProgress> m_progress;
    qint64 m_total = 0;
    QString m_label;
};

// A print to a file (Print to File, PDF) is written under a hidden name beside the file chosen and put
// in place under its name only once every page printed, as exports are: a cancelled or failed print
// leaves nothing there, and a file there before stays as it was. A print to a printer is left alone.
class PrintFileAside
{
public:
    // Points the printer at the hidden file, when it prints to a file.
    explicit PrintFileAside(QPrinter &printer);
    // Not ended: the hidden file goes.
    ~PrintFileAside();
    PrintFileAside(const PrintFileAside &) = delete;
    PrintFileAside &operator=(const PrintFileAside &) = delete;

    // False, with the reason, when no hidden file could be made beside the one chosen.
    bool ready(QString *error = nullptr) const;
    // The print ended: printed, its file goes in place (false, with the reason, when it cannot); not
    // printed, the hidden file goes. The printer gets the chosen name back either way.
    bool end(bool printed, QString *error = nullptr);

private:
    QPrinter &m_printer;
    QString m_target;
    QString m_hidden;
    QString m_error;
    bool m_ended = false;
};

// "This makes 17,480 pages": the count across and down, the output's Content pane to set the scale or
// the pages across and down with, "Go On" and "Cancel". The text follows the pane as it changes.
class PageCountQuestion : public QDialog
{
    Q_OBJECT
public:
    using Counts = std::function<std::pair<qint64, qint64>()>; // pages across, pages down

    PageCountQuestion(QWidget *parent, PrintScaleAccessory *pane, Counts counts);
    ~PageCountQuestion() override;

    QLabel *textLabel() const { return m_text; }
    PrintScaleAccessory *pane() const { return m_pane; }
    qint64 pages() const;
    // The text anew from the counts.
    void recount();

private:
    QPointer<PrintScaleAccessory> m_pane;
    QPointer<QWidget> m_paneParent;
    Counts m_counts;
    QLabel *m_text = nullptr;
};

// Asks when the view's pages are more than kManyPages; true goes on (at the scale then chosen).
// Without a window nothing is asked.
template <class View>
bool confirmPageCount(View &view, QWidget *window)
{
    if (!window || view.knowsPageRange() <= kManyPages)
        return true;
    PageCountQuestion question(window, view.printContentAccessoryController(), [&view] {
        view.knowsPageRange();
        return std::pair<qint64, qint64>(view.columns(), view.rows());
    });
    const bool goOn = question.exec() == QDialog::Accepted;
    view.knowsPageRange();
    return goOn;
}

} // namespace pageoutput
