#include "table/cells/TablePopover.h"

#include "platform/NotificationCenter.h"
#include "table/cells/CellSupport.h"

#include <QScreen>

TablePopover::TablePopover(VLDocument *document, qint64 taskID, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_document(document), m_taskID(taskID)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A click outside only closes the popover: on its own cell it must not open the next one at once.
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    for (const QString &name : {QStringLiteral("PDidUndo"), QStringLiteral("PDidRedo"), QStringLiteral("PDidDeleteTask")}) {
        NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification &notification) {
            if (notification.document != m_document || !m_isShowPopOver)
                return;
            // After an undo or redo the task is another object (its edits would also drop the redo list);
            // after a deletion it may be gone.
            m_discard = notification.name != QLatin1String("PDidDeleteTask") || !CellSupport::taskOf(m_document, m_taskID);
            close();
        });
    }
}

TablePopover::~TablePopover()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void TablePopover::showRelativeTo(QWidget *view, const QRect &rect, int edge)
{
    adjustSize();
    const QPoint anchor = edge == 2 ? view->mapToGlobal(QPoint(rect.right() + 1, rect.top()))
                                    : view->mapToGlobal(QPoint(rect.left(), rect.bottom() + 1));
    move(anchor);
    show();
}

void TablePopover::showEvent(QShowEvent *event)
{
    m_isShowPopOver = true;
    QFrame::showEvent(event);
}

void TablePopover::hideEvent(QHideEvent *event)
{
    if (m_isShowPopOver) {
        m_isShowPopOver = false;
        popoverWillClose(m_discard);
    }
    QFrame::hideEvent(event);
}
