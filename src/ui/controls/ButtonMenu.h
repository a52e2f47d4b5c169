#pragma once

#include <QMenu>
#include <QPointer>
#include <QToolButton>

class QMenu;

// A button carrying a menu and a small arrow inside its right edge: the arrow (or downButtonClick) pops
// the menu up at the button's lower right corner; a click on the body is the button's own click. The
// arrow shows only while the button is enabled. A tool button, so that it stands in a toolbar as the
// other items do, its label under its picture.
class ButtonMenu : public QToolButton
{
    Q_OBJECT
public:
    explicit ButtonMenu(const QString &title = QString(), QWidget *parent = nullptr);

    void setIsShowArrow(bool show);
    bool isShowArrow() const { return m_isShowArrow; }
    // Not owned; may be replaced at any time.
    void setButtonMenu(QMenu *menu) { m_buttonMenu = menu; }
    QMenu *buttonMenu() const { return m_buttonMenu; }
    QToolButton *bottomButton() const { return m_bottomButton; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Pops the menu up; nothing without a menu, with the arrow off, or while disabled.
    void downButtonClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setup();
    void placeArrow();

    QToolButton *m_bottomButton = nullptr;
    bool m_isShowArrow = true;
    QPointer<QMenu> m_buttonMenu;
};
