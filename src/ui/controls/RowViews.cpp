/*
 * Paints table rows in a fixed order: the subclass's background, the cell's content stripped of
 * selection, focus and hover, then the subclass's foreground. Subclasses fill in the hooks and
 * leave the order to RowViewDelegate::paint. The install step ties a delegate to its view and
 * hides the view's own highlight.
 */
#include "ui/controls/RowViews.h"

#include <QAbstractItemView>
#include <QPainter>

#include "ui/controls/ControlGeometry.h"
#include "ui/controls/ControlPainting.h"

void RowViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The background and foreground hooks get the untouched option, so they can still see the
    // selected state.
    drawRowBackground(painter, option);
    QStyleOptionViewItem content = option;
    // Has to run before the states are cleared: TemplateRowView looks at State_Selected here.
    adjustContent(content);
    // The row draws its own selection; the content keeps its ordinary colours.
    content.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    content.backgroundBrush = Qt::NoBrush;
    content.features &= ~QStyleOptionViewItem::Alternate;
    QStyledItemDelegate::paint(painter, content, index);
    drawRowForeground(painter, option);
}

void RowViewDelegate::install(QAbstractItemView *view, RowViewDelegate *delegate)
{
    if (!view || !delegate)
        return;
    // A view does not own its item delegate; as a child it is deleted with the view.
    delegate->setParent(view);
    view->setItemDelegate(delegate);
    QPalette palette = view->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Highlight, Qt::transparent);
    view->setPalette(palette);
}

void CleanRowView::drawRowForeground(QPainter *painter, const QStyleOptionViewItem &option) const
{
    // The separator spans the whole row, cell after cell.
    const QRectF line = ControlGeometry::cleanRowSeparatorRect(option.rect.size()).translated(option.rect.topLeft());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(line, ControlPainting::namedColor("TableSeparatorColor"));
    painter->restore();
}

void TemplateRowView::drawRowBackground(QPainter *painter, const QStyleOptionViewItem &option) const
{
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, selectionColor());
}

void TemplateRowView::adjustContent(QStyleOptionViewItem &option) const
{
    // Text, not HighlightedText, because the content is drawn as unselected.
    if (option.state & QStyle::State_Selected)
        option.palette.setColor(QPalette::Text, Qt::black);
}
