/*
 * Draws the outline's cells, opens their in-place editors and turns keys pressed in an editor into
 * commands. The editor for a cell is looked up by its column's identifier and the task by the ID
 * in the index, on every call, so neither is held between calls. An editor made here is entered in
 * m_editedIndexes, and runKeyCommand is reached just for widgets found there, until they are
 * destroyed. The same event filter follows the pointer over the viewport given to watchHover, and
 * paint shows the result in the note cells.
 */
#include "table/GanttTableDelegate.h"

#include "document/VLDocument.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableModel.h"
#include "appearance/PageTexts.h"
#include "table/TableCellEditor.h"

#include "platform/NotificationCenter.h"
#include "model/TaskProtocol.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {
// Points kept free on each side of a cell's text. paint takes them off the cell and textWidth adds
// them again, so both must use this one value.
constexpr int kTextPadding = 5;

// The keyboard goes to the document's chart, or back to the outline where the window has no chart.
void focusChart(VLDocument *document, QWidget *outline)
{
    // A chart that is null or no widget takes the second branch alike; with no outline either, the
    // focus stays where it is.
    if (auto *chart = dynamic_cast<QWidget *>(document->ganttView()))
        chart->setFocus();
    else if (outline)
        outline->setFocus();
}

// Null for a column without a registered editor, which each caller tests before use.
const TableCellEditor *editorFor(const QModelIndex &index)
{
    return TableCellEditors::editorForColumn(GanttTableColumns::identifier(index.column()));
}
} // namespace

GanttTableDelegate::GanttTableDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

// Text goes one of three ways: through PageTexts when printing, from the cached layout when it
// fits, or elided anew when it does not. Since only whole texts enter the cache, resizing a column
// makes none of its entries stale.
void GanttTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (GanttTableColumns::identifier(index.column()) == QLatin1String("notes")) {
        paintNote(painter, option, index);
        return;
    }
    // Row background and selection are the row's own drawing; a cell draws its text only.
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    // Every way out from here on has to restore the painter, which the view goes on using for the
    // next cells.
    painter->save();
    const QVariant font = index.data(Qt::FontRole);
    if (font.isValid())
        painter->setFont(font.value<QFont>());
    const QVariant color = index.data(Qt::ForegroundRole);
    // The model answers an invalid variant where it has no colour of its own; the palette's text
    // colour stands in.
    painter->setPen(color.isValid() ? color.value<QColor>() : option.palette.color(QPalette::Text));
    const QRect area = option.rect.adjusted(kTextPadding, 0, -kTextPadding, 0);
    if (PageTexts::printing(option.widget)) {
        const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width());
        PageTexts::draw(painter, option.widget, area, Qt::AlignLeft | Qt::AlignVCenter, shown);
        painter->restore();
        return;
    }
    const QStaticText &laid = laidOut(text, painter->font());
    // A cell 100 wide leaves 90 for its text: a layout 90 wide is drawn whole, one of 91 is
    // elided.
    if (laid.size().width() <= area.width()) {
        // Where a single line centred in the cell goes.
        const QFontMetricsF metrics(painter->font(), painter->device());
        // drawStaticText takes the top left corner, not the baseline. A text 15 high in a row of
        // 20 starts 2.5 below the row's top.
        const double top = area.top() + (area.height() - metrics.height()) / 2.0;
        painter->drawStaticText(QPointF(area.left(), top), laid);
    } else {
        const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width());
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    painter->restore();
}

void GanttTableDelegate::paintNote(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cell under the pointer skips the notes test, so it shows the picture for a task without
    // notes too.
    const bool hovered = m_hoveredNote.isValid() && QModelIndex(m_hoveredNote) == index;
    if (!hovered && !index.data(GanttTableModel::HasNotesRole).toBool())
        return;
    const DataContainer *data = m_document ? m_document->dataContainer() : nullptr;
    if (!data || data->noteImageForImageViewBeforeTask.isNull())
        return;
    // A square picture a little smaller than the row, centred in the cell.
    const int side = std::max(1, std::min(option.rect.height() - 4, 16));
    // For an even size QRect::center() lies half a point up and left, which the added 1 makes
    // good. In a row of 20 at y 0 the side is 16 and the centre 9, so the picture covers 2 to 17,
    // with two points free above and below.
    const QRect target(option.rect.center().x() - side / 2 + 1, option.rect.center().y() - side / 2 + 1, side, side);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, data->noteImageForImageViewBeforeTask);
    painter->restore();
}

void GanttTableDelegate::watchHover(QAbstractItemView *view)
{
    m_hoverView = view;
    m_hoverViewport = view->viewport();
    // Without this attribute Qt sends the viewport none of the hover events that eventFilter waits
    // for.
    view->viewport()->setAttribute(Qt::WA_Hover);
    view->viewport()->installEventFilter(this);
}

// An invalid index stands for no note cell. Nothing is repainted while the pointer moves within
// one cell.
void GanttTableDelegate::setHoveredNoteCell(const QModelIndex &index)
{
    if (QModelIndex(m_hoveredNote) == index)
        return;
    // Taken before the member changes, so that the cell the pointer left is repainted without its
    // picture as well.
    const QModelIndex before = m_hoveredNote;
    m_hoveredNote = index;
    for (const QModelIndex &cell : {before, index}) {
        if (cell.isValid())
            m_hoverView->viewport()->update(m_hoverView->visualRect(cell));
    }
}

// The reference points into the cache, and the next call may clear or rearrange it: draw with it
// before asking for another text.
const QStaticText &GanttTableDelegate::laidOut(const QString &text, const QFont &font) const
{
    constexpr size_t kFonts = 8;
    constexpr qsizetype kTextsPerFont = 4096;
    auto entry = std::find_if(m_laidOut.begin(), m_laidOut.end(), [&](const LaidOutTexts &each) { return each.font == font; });
    if (entry == m_laidOut.end()) {
        // Both limits empty the store instead of trimming it; texts still in view are laid out
        // again as they are painted. At most 8 times 4096, that is 32768, layouts are held.
        if (m_laidOut.size() >= kFonts)
            m_laidOut.clear();
        m_laidOut.push_back({font, {}});
        // Adding to the vector may move its elements, so the iterator is taken again.
        entry = m_laidOut.end() - 1;
    }
    if (auto found = entry->texts.constFind(text); found != entry->texts.constEnd())
        return *found;
    if (entry->texts.size() >= kTextsPerFont)
        entry->texts.clear();
    QStaticText laid(text);
    // By default QStaticText guesses the format, and a title that looks like markup would lose its
    // tags.
    laid.setTextFormat(Qt::PlainText);
    // Lays the text out in this font now, so that the width paint compares with the cell is the
    // width drawn.
    laid.prepare(QTransform(), font);
    return *entry->texts.insert(text, laid);
}

QSize GanttTableDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Widths are the columns' business; every row has the chart's row height.
    return QSize(0, m_rowHeight);
}

// A text 60 wide asks for 60 + 10 + 4 = 74; paint then has 64 for it and does not elide.
int GanttTableDelegate::textWidth(const QString &text, const QFontMetrics &metrics)
{
    // A few points over the text itself, so that rounding never cuts its last letter.
    return metrics.horizontalAdvance(text) + 2 * kTextPadding + 4;
}

QWidget *GanttTableDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const TableCellEditor *editor = editorFor(index);
    const qint64 id = GanttTableModel::taskID(index);
    // With a null result the view opens no editor. Popover columns end here too, as their editing
    // does not happen inside the cell.
    if (!editor || editor->opensPopover() || !m_document || !m_document->project()
        || !m_document->project()->taskFromID(id))
        return nullptr;
    QWidget *widget = editor->createEditor(parent, m_document, id);
    if (widget) {
        m_editedIndexes.insert(widget, QPersistentModelIndex(index));
        // The pointer serves as a key and is not followed, so removing it while the widget is
        // being destroyed is sound. An entry left behind could match a later widget at the same
        // address.
        connect(widget, &QObject::destroyed, this, [this, widget] { m_editedIndexes.remove(widget); });
    }
    return widget;
}

void GanttTableDelegate::setEditorData(QWidget *widget, const QModelIndex &index) const
{
    const TableCellEditor *editor = editorFor(index);
    const qint64 id = GanttTableModel::taskID(index);
    // The editor holds only the identifier: a task replaced by an undo is looked up afresh.
    if (editor && m_document && m_document->project() && m_document->project()->taskFromID(id))
        editor->setEditorData(widget, m_document, id);
}

// The model argument stays unused: the column's editor gets the document and the task's ID. An
// empty message means there is nothing to report. The cast is needed because this override is
// const and the signal is not.
void GanttTableDelegate::setModelData(QWidget *widget, QAbstractItemModel *, const QModelIndex &index) const
{
    const TableCellEditor *editor = editorFor(index);
    const qint64 id = GanttTableModel::taskID(index);
    if (!editor || !m_document || !m_document->project() || !m_document->project()->taskFromID(id))
        return;
    const TableCellEditor::Commit result = editor->commit(widget, m_document, id);
    if (result.message.isEmpty())
        return;
    // The editor closes right after: the outline, which stays, shows the message under the cell.
    emit const_cast<GanttTableDelegate *>(this)->commitRefused(result.message);
}

bool GanttTableDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (m_hoverView && m_hoverViewport && object == m_hoverViewport) {
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove: {
            const QModelIndex index = m_hoverView->indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
            const bool note = index.isValid() && GanttTableColumns::identifier(index.column()) == QLatin1String("notes");
            // Any other column, or the empty area below the rows, counts as leaving the note cell.
            setHoveredNoteCell(note ? index : QModelIndex());
            break;
        }
        // Both events may arrive for one departure; the second finds no cell set and does nothing.
        case QEvent::HoverLeave:
        case QEvent::Leave:
            setHoveredNoteCell(QModelIndex());
            break;
        default:
            break;
        }
        // The viewport still gets the event: hovering is watched here, not used up.
        return false;
    }
    auto *editor = qobject_cast<QWidget *>(object);
    // Tried before the base class, which has its own handling of Tab, Return and Escape in an
    // editor. A key that gives no command falls through to it.
    if (editor && event->type() == QEvent::KeyPress && m_editedIndexes.contains(editor)
        && runKeyCommand(editor, static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QStyledItemDelegate::eventFilter(object, event);
}

// Returns true when the key is used up. The committing commands keep one order: commit, close the
// editor, then post or move the focus, because the later steps may change the rows under it.
bool GanttTableDelegate::runKeyCommand(QWidget *editor, int key)
{
    // A copy, because the entry in the map goes with the editor, which may happen before this
    // method ends.
    const QPersistentModelIndex index = m_editedIndexes.value(editor);
    const TableCellEditor *cell = editorFor(index);
    const qint64 id = GanttTableModel::taskID(index);
    if (!cell || !index.isValid() || !m_document || !m_document->project() || !m_document->project()->taskFromID(id))
        return false;
    using Command = TableCellEditor::KeyCommand;
    const Command command = cell->keyCommand(editor, key, m_document, id);
    // Qt's item views parent an editor to their viewport, so the view is two steps up.
    auto *view = editor->parentWidget() ? qobject_cast<QAbstractItemView *>(editor->parentWidget()->parentWidget()) : nullptr;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    VLDocument *document = m_document;
    // A commit may rebuild the outline's rows, which takes their editors away with them: an editor
    // gone already is not closed again.
    const auto close = [this, editor, view, index](QAbstractItemDelegate::EndEditHint hint) {
        if (!view || (index.isValid() && view->indexWidget(index) == editor))
            emit closeEditor(editor, hint);
    };
    switch (command) {
    case Command::None:
        return false;
    case Command::Consumed:
        return true;
    case Command::DeleteTask:
        // Closed without a commit: what was typed is dropped along with the task.
        close(QAbstractItemDelegate::RevertModelCache);
        center.postNotification(QStringLiteral("GDeleteTask"), QVariant(), document);
        focusChart(document, view);
        return true;
    case Command::CommitAndAddTask:
        // The rename is committed first, so that it and the new task are two steps in that order.
        emit commitData(editor);
        close(QAbstractItemDelegate::NoHint);
        center.postNotification(QStringLiteral("WillAddTask"), qint64(kTaskKind), document);
        return true;
    case Command::CommitAndLeave:
        emit commitData(editor);
        close(QAbstractItemDelegate::NoHint);
        focusChart(document, view);
        return true;
    case Command::CommitAndMoveUp:
    case Command::CommitAndMoveDown: {
        // Only a tree view knows the rows above and below as shown, across groups; in another view
        // the key is used up without effect.
        auto *tree = qobject_cast<QTreeView *>(view);
        if (!tree)
            return true;
        const QModelIndex neighbour = command == Command::CommitAndMoveUp ? tree->indexAbove(index) : tree->indexBelow(index);
        // The first and the last row keep their editor: nothing to move to.
        if (!neighbour.isValid())
            return true;
        // Keeps to the edited column, whichever column the neighbour's index names.
        const QModelIndex target = neighbour.sibling(neighbour.row(), index.column());
        const auto *line = qobject_cast<QLineEdit *>(editor);
        // Read before the commit, after which the editor may be gone.
        const int caret = line ? line->cursorPosition() : 0;
        emit commitData(editor);
        close(QAbstractItemDelegate::NoHint);
        const qint64 neighbourID = GanttTableModel::taskID(target);
        center.postNotification(QStringLiteral("SelectTask"), QVariant::fromValue(QList<qint64>{neighbourID}), document);
        view->scrollTo(target);
        // Asked of the model again now that commit and selection are done; an invalid answer ends
        // the move with no editor open.
        const QModelIndex current = view->model()->index(target.row(), target.column(), target.parent());
        if (current.isValid() && (view->model()->flags(current) & Qt::ItemIsEditable)) {
            view->setCurrentIndex(current);
            view->edit(current);
            if (auto *next = qobject_cast<QLineEdit *>(view->indexWidget(current))) {
                // The view may open the editor with its text selected, and the next letter would
                // replace it all. The caret goes to the character position it had in the row just
                // left.
                next->deselect();
                next->setCursorPosition(caret);
            }
        }
        return true;
    }
    }
    return false;
}

void GanttTableDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
