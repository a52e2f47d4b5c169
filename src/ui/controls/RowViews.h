#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

// Row drawing of particular tables, installed by their owners as the table's item delegate: each
// replaces the style's row background and selection and then draws the cell's content.
class RowViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Makes the delegate the view's (the view takes it over) and stops the view's own row highlight, so
    // that only the delegate draws the selection.
    static void install(QAbstractItemView *view, RowViewDelegate *delegate);

protected:
    // The content's colours; the selected template row keeps dark text on its light grey.
    virtual void adjustContent(QStyleOptionViewItem &) const {}
    // The row's own background and selection, behind the cell's content.
    virtual void drawRowBackground(QPainter *painter, const QStyleOptionViewItem &option) const = 0;
    // Over the content; nothing by default.
    virtual void drawRowForeground(QPainter *, const QStyleOptionViewItem &) const {}
};

// No selection, no background; a hairline separator along each row's bottom edge.
class CleanRowView : public RowViewDelegate
{
    Q_OBJECT
public:
    using RowViewDelegate::RowViewDelegate;

protected:
    void drawRowBackground(QPainter *, const QStyleOptionViewItem &) const override {}
    void drawRowForeground(QPainter *painter, const QStyleOptionViewItem &option) const override;
};

// Fully transparent rows: no background, no selection, no separators.
class ClearTableRowView : public RowViewDelegate
{
    Q_OBJECT
public:
    using RowViewDelegate::RowViewDelegate;

protected:
    void drawRowBackground(QPainter *, const QStyleOptionViewItem &) const override {}
};

// A selected row is flat light grey (220 of 255).
class TemplateRowView : public RowViewDelegate
{
    Q_OBJECT
public:
    using RowViewDelegate::RowViewDelegate;
    static QColor selectionColor() { return QColor(220, 220, 220); }

protected:
    void drawRowBackground(QPainter *painter, const QStyleOptionViewItem &option) const override;
    void adjustContent(QStyleOptionViewItem &option) const override;
};
