#pragma once

#include <QPointer>
#include <QString>
#include <QTableView>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

// A collapsible section of an inspector pane: a header with a title and a disclosure button above
// content. A click anywhere on the header, or on the button, toggles it. Under its user-defaults key
// the section keeps true while collapsed, false while shown.
class ExpandedView : public QWidget
{
    Q_OBJECT
public:
    explicit ExpandedView(const QString &title = QString(), QWidget *parent = nullptr);

    // The content collapses and expands; the section takes ownership.
    void setContentView(QWidget *content);
    QWidget *contentView() const { return m_content; }

    QToolButton *buttonHidden() const { return m_buttonHidden; }
    QWidget *viewHeader() const { return m_viewHeader; }
    QLabel *labelHeaderTitle() const { return m_labelHeaderTitle; }

    // Binds the section to its key and restores its state; a first binding stores "shown".
    void setKey(const QString &key);
    void blockSetKey(const QString &key) { setKey(key); }
    QString key() const { return m_key; }

    bool contentIsHidden() const { return m_contentIsHidden; }
    // Changes neither the layout nor the stored state.
    void setContentIsHidden(bool hidden) { m_contentIsHidden = hidden; }

    // Read while 0, it becomes 20.
    int minHeight();
    void setMinHeight(int height) { m_minHeight = height; }

public slots:
    // The disclosure button's action: toggles and stores the new state under the key.
    void actionButtonHide();
    // A click on the header: flips the button, then toggles.
    void viewHeaderClick();

private:
    void applyCollapse();

    bool m_contentIsHidden = false;
    QToolButton *m_buttonHidden;
    QWidget *m_viewHeader;
    QLabel *m_labelHeaderTitle;
    QPointer<QWidget> m_content;
    QVBoxLayout *m_layout;
    QString m_key;
    int m_minHeight = 0;
};

class TableViewExtended;

// Told of clicks, right clicks and the Delete key on a table. Every operation is optional.
class ExtendedTableViewDelegate
{
public:
    virtual ~ExtendedTableViewDelegate() = default;
    virtual void tableViewDidClickedRow(TableViewExtended *, int) {}
    // `location` is in the window's coordinates.
    virtual void tableViewDidRightMouseClickkedRow(TableViewExtended *, int, const QPoint &) {}
    virtual void tableViewRemoveRows(TableViewExtended *, const QList<int> &) {}
};

// A table that reports clicks on rows, right clicks and Delete (or Backspace) over selected rows to its
// extended delegate; a click below the last row reports nothing, and Delete without a selection beeps.
class TableViewExtended : public QTableView
{
    Q_OBJECT
public:
    explicit TableViewExtended(QWidget *parent = nullptr);

    void setExtendedDelegate(ExtendedTableViewDelegate *delegate) { m_extendedDelegate = delegate; }
    ExtendedTableViewDelegate *extendedDelegate() const { return m_extendedDelegate; }

    int beeps() const { return m_beeps; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    ExtendedTableViewDelegate *m_extendedDelegate = nullptr;
    int m_pressedRow = -1;
    int m_beeps = 0;
};
