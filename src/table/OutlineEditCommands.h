#pragma once

#include <QList>
#include <QPoint>

class QWidget;
class VLDocument;

// The Edit menu's commands while the task outline has the focus, always on the outline's own
// document. Apart from Cut and Copy, which fill the document's buffers, each one posts the request
// that the chart's command controller carries out, so a command does the same from the table as from
// the chart.
class OutlineEditCommands
{
public:
    enum Command { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll, DeselectAll };

    explicit OutlineEditCommands(VLDocument *document = nullptr) : m_document(document) {}
    VLDocument *document() const { return m_document; }
    void setDocument(VLDocument *document) { m_document = document; }

    void undo() const;
    void redo() const;
    void deleteSelection() const;
    // Every task of the project, also those the filter hides.
    void selectAll() const;
    void deselectAll() const;
    void copy() const;
    // Holds the selection and its descendants for a move and takes them out of the outline; the
    // paste moves them and is the one undo step.
    void cut() const;
    // With a target task, asks where to paste (before, inside, after) in a menu over `view` at
    // `globalPosition`; without one, pastes at the end.
    void paste(qint64 targetTaskID, QWidget *view, const QPoint &globalPosition) const;
    // Posts the paste request at a place: 0 before, 1 after, 2 inside the target, 3 at the end.
    void pasteAt(int position, qint64 targetTaskID) const;

    bool isEnabled(Command command) const;

private:
    VLDocument *m_document;
};
