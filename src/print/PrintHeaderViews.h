#pragma once

#include <QTextEdit>
#include <QWidget>

#include "ui/controls/FlippedView.h"

class QLabel;
class QMimeData;

// The small views a header editor is made of. The print panes place them; nothing reads them back.

// A thin line between blocks.
class TQPrintHeaderSeparatorView : public FlippedView
{
    Q_OBJECT
public:
    using FlippedView::FlippedView;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A framed block.
class TQPrintHeaderBlockView : public FlippedView
{
    Q_OBJECT
public:
    using FlippedView::FlippedView;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A filled, framed block that holds tags.
class TQPrintHeaderTagBlockView : public FlippedView
{
    Q_OBJECT
public:
    using FlippedView::FlippedView;

protected:
    void paintEvent(QPaintEvent *event) override;
};

class TQPrintHeaderTagView;

class TQPrintHeaderTagViewDelegate
{
public:
    virtual ~TQPrintHeaderTagViewDelegate() = default;
    virtual void didSelectTagView(TQPrintHeaderTagView *tagView) = 0;
};

// A tag chip: clicked it is selected, dragged it hands its title on as plain text.
class TQPrintHeaderTagView : public FlippedView
{
    Q_OBJECT
public:
    explicit TQPrintHeaderTagView(QWidget *parent = nullptr);

    QString headerIdentifier() const { return m_headerIdentifier; }
    void setHeaderIdentifier(const QString &identifier) { m_headerIdentifier = identifier; }
    TQPrintHeaderTagViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TQPrintHeaderTagViewDelegate *delegate) { m_delegate = delegate; }
    QLabel *titleTextField() const { return m_titleTextField; }

    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }

    // What a drag carries: the title as plain text.
    QMimeData *dragData() const;
    // The drag's picture: the chip as drawn.
    QPixmap snapshot();
    // Called when a drag of this chip ends, whatever its outcome.
    void draggingSessionEnded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setDefaultValue();

    QString m_headerIdentifier;
    TQPrintHeaderTagViewDelegate *m_delegate = nullptr;
    QLabel *m_titleTextField = nullptr;
    bool m_isSelected = false;
    bool m_highlighted = false;
    bool m_dragStarted = false;
};

// A text area that takes image drops without inserting anything, and whose paste changes nothing.
class TQPrintTextView : public QTextEdit
{
    Q_OBJECT
public:
    explicit TQPrintTextView(QWidget *parent = nullptr);

    // Whether the data holds a picture this view would take (a PDF file does not count).
    static bool acceptsImage(const QMimeData *data);
    // The view rendered as a PDF page, as the drag hands it on.
    QByteArray pdfData();

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// A print pane's background: a click on it ends the editing of any field, so a typed value is kept.
class TQPrintAccessoryView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
