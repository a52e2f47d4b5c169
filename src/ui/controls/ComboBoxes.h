#pragma once

#include <QComboBox>
#include <QFont>
#include <QPointer>

class QAbstractItemDelegate;
class QPainter;

// The flat look of a combo box: a filled rounded field over the whole control, a thin border and a
// drop-down arrow. The text colour stays the enabled one whatever the state; only the border shows it.
class ComboBoxCell
{
public:
    static QColor textColor();
    static QFont font();
    // The cell's frame in a control: the control without the platform's 16-point arrow area.
    static QRectF frameInControl(const QRectF &controlRect);
    // The platform's text rectangle for bounds, before the cell's adjustment.
    static QRectF baseTitleRect(const QRectF &bounds);
    static QRectF titleRectForBounds(const QRectF &bounds, qreal textHeight);
    static void drawInteriorWithFrame(QPainter &painter, const QRectF &frame, bool enabled, const QString &text,
                                      const QFont &font);
};

// A combo box whose pop-up list takes a delegate chosen by the owner, installed at the first drawing of
// the box after its list opened. Typed text is never completed.
class LMComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit LMComboBox(QWidget *parent = nullptr);

    // Not owned; setting installs nothing by itself.
    void setTableViewDelegate(QAbstractItemDelegate *delegate) { m_tableViewDelegate = delegate; }
    QAbstractItemDelegate *tableViewDelegate() const { return m_tableViewDelegate; }
    // Installs the delegate on the open list; nothing when the list is closed or already has it.
    void setTableViewDelegate();

    bool isPopUpOpen() const { return m_isPopUpOpen; }
    // The window of the open list; null while the list is closed.
    QWidget *comboBoxPopUpWindow() const;

    void showPopup() override;
    void hidePopup() override;

    // Completion of typed text: always none.
    static QString comboBoxCompletedString(const QString &typed);

signals:
    // Before the list opens: the owner may finish entries it filled provisionally.
    void popupAboutToShow();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void adjustEditor();

    bool m_isPopUpOpen = false;
    QPointer<QAbstractItemDelegate> m_tableViewDelegate;
};
