#pragma once

#include <QFrame>

class VLDocument;

// A popover of the outline's cells: a frame that closes when the person clicks outside it, and also
// when an undo, a redo or a deletion replaces or removes the task it edits. It holds the task's
// identifier and looks the task up at every use.
class TablePopover : public QFrame
{
    Q_OBJECT

public:
    TablePopover(VLDocument *document, qint64 taskID, QWidget *parent = nullptr);
    ~TablePopover() override;

    VLDocument *document() const { return m_document; }
    qint64 taskID() const { return m_taskID; }
    bool isShowPopOver() const { return m_isShowPopOver; }

    // Below (edge 3) or to the right of (edge 2) a rectangle of `view`.
    void showRelativeTo(QWidget *view, const QRect &rect, int edge);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // The popover closes; `discard` when an undo, redo or deletion closed it.
    virtual void popoverWillClose(bool discard) = 0;

private:
    VLDocument *m_document;
    qint64 m_taskID;
    bool m_isShowPopOver = false;
    bool m_discard = false;
};
