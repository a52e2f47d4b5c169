/*
 * Stops pastes of data without any format at the query, at the insertion and at the paste key, all
 * by the one test in offersSomething.
 */
#include "ui/controls/PlainTextView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

bool VLPlainTextView::offersSomething(const QMimeData *source)
{
    return source && !source->formats().isEmpty();
}

bool VLPlainTextView::canInsertFromMimeData(const QMimeData *source) const
{
    return offersSomething(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

// Dropped data arrives here too, without passing through keyPressEvent.
void VLPlainTextView::insertFromMimeData(const QMimeData *source)
{
    if (offersSomething(source))
        QPlainTextEdit::insertFromMimeData(source);
}

void VLPlainTextView::keyPressEvent(QKeyEvent *event)
{
    // Judged before the editor asks the clipboard itself.
    if (event->matches(QKeySequence::Paste)) {
        const QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard || !offersSomething(clipboard->mimeData())) {
            // Accepting the event ends the key press here, so it does not travel on to the parent
            // widget.
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}
