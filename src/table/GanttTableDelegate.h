#pragma once

#include <QFont>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <vector>

class QFontMetrics;

class QAbstractItemView;
class VLDocument;

// Draws the outline's cells and hands in-place editing to the column's registered cell editor; a
// column without one is shown read-only.
class GanttTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit GanttTableDelegate(QObject *parent = nullptr);

    void setDocument(VLDocument *document) { m_document = document; }
    void setRowHeight(int height) { m_rowHeight = height; }
    int rowHeight() const { return m_rowHeight; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The natural width of a cell's text measured with `metrics` (made for the device it is drawn on),
    // for fitting a column.
    static int textWidth(const QString &text, const QFontMetrics &metrics);

    // The cell's key commands while an editor is open, and the pointer over the view's note cells.
    bool eventFilter(QObject *object, QEvent *event) override;

    // Follows the pointer over the view: a note cell shows its picture while the pointer is on it, as a
    // hint where to click.
    void watchHover(QAbstractItemView *view);
    QModelIndex hoveredNoteCell() const { return m_hoveredNote; }
    // The cell an open editor edits; invalid for an editor this delegate did not make or that is gone.
    QModelIndex editedIndex(const QWidget *editor) const { return m_editedIndexes.value(editor); }

signals:
    // A commit changed nothing and said why; the view shows the message to the person.
    void commitRefused(const QString &message);

private:
    bool runKeyCommand(QWidget *editor, int key);
    void setHoveredNoteCell(const QModelIndex &index);
    void paintNote(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QAbstractItemView *m_hoverView = nullptr;
    // Compared without asking the view: editors send their events here too, also while the view goes.
    QPointer<QWidget> m_hoverViewport;
    QPersistentModelIndex m_hoveredNote;

    VLDocument *m_document = nullptr;
    // The cell each open editor edits, for its key commands.
    mutable QHash<const QWidget *, QPersistentModelIndex> m_editedIndexes;
    int m_rowHeight = 20;
    // Cell texts laid out once, by font: a drag repaints every row in view on each move, and most of
    // the texts are those drawn the time before.
    struct LaidOutTexts
    {
        QFont font;
        QHash<QString, QStaticText> texts;
    };
    mutable std::vector<LaidOutTexts> m_laidOut;
    const QStaticText &laidOut(const QString &text, const QFont &font) const;
};
