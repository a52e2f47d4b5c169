#include "table/GantTableDelegate.h"

#include "document/VLDocument.h"
#include "model/Project.h"
#include "table/GantTableColumns.h"
#include "table/GantTableModel.h"
#include "table/TableCellEditor.h"

#include <QPainter>

namespace {
constexpr int kTextPadding = 5;

const TableCellEditor *editorFor(const QModelIndex &index)
{
    return TableCellEditors::editorForColumn(GantTableColumns::identifier(index.column()));
}
} // namespace

GantTableDelegate::GantTableDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void GantTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Row background and selection are the row's own drawing; a cell draws its text only.
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    painter->save();
    const QVariant font = index.data(Qt::FontRole);
    if (font.isValid())
        painter->setFont(font.value<QFont>());
    const QVariant color = index.data(Qt::ForegroundRole);
    painter->setPen(color.isValid() ? color.value<QColor>() : option.palette.color(QPalette::Text));
    const QRect area = option.rect.adjusted(kTextPadding, 0, -kTextPadding, 0);
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width());
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter->restore();
}

QSize GantTableDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Widths are the columns' business; every row has the chart's row height.
    return QSize(0, m_rowHeight);
}

int GantTableDelegate::textWidth(const QModelIndex &index, QPaintDevice *device) const
{
    const QVariant font = index.data(Qt::FontRole);
    // Measured at the resolution the text is drawn at.
    const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : QFont(), device);
    // A few points over the text itself, so that rounding never cuts its last letter.
    return metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 2 * kTextPadding + 4;
}

QWidget *GantTableDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const TableCellEditor *editor = editorFor(index);
    const qint64 id = GantTableModel::taskID(index);
    if (!editor || editor->opensPopover() || !m_document || !m_document->project()
        || !m_document->project()->taskFromID(id))
        return nullptr;
    return editor->createEditor(parent, m_document, id);
}

void GantTableDelegate::setEditorData(QWidget *widget, const QModelIndex &index) const
{
    const TableCellEditor *editor = editorFor(index);
    const qint64 id = GantTableModel::taskID(index);
    // The editor holds only the identifier: a task replaced by an undo is looked up afresh.
    if (editor && m_document && m_document->project() && m_document->project()->taskFromID(id))
        editor->setEditorData(widget, m_document, id);
}

void GantTableDelegate::setModelData(QWidget *widget, QAbstractItemModel *, const QModelIndex &index) const
{
    const TableCellEditor *editor = editorFor(index);
    const qint64 id = GantTableModel::taskID(index);
    if (!editor || !m_document || !m_document->project() || !m_document->project()->taskFromID(id))
        return;
    const TableCellEditor::Commit result = editor->commit(widget, m_document, id);
    if (!result.changed && !result.message.isEmpty())
        emit const_cast<GantTableDelegate *>(this)->commitRefused(result.message);
}

void GantTableDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
