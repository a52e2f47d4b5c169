#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QWidget>

#include <functional>

class QAbstractItemView;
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
    virtual void tableViewDidRightMouseClickedRow(TableViewExtended *, int, const QPoint &) {}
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

// The Delete key of the extended table, given to a list that is drawn another way (a list of rows, a
// list widget): while the list has the focus, Delete (or Backspace) hands the selected rows to
// `removeRows`, when there is one, and with no row selected beeps. The list keeps the key from the
// window's own Delete. Made by `install`, it lives as long as the list.
class ExtendedTableDeleteKey : public QObject
{
    Q_OBJECT
public:
    using SelectedRows = std::function<QList<int>()>;
    using RemoveRows = std::function<void(const QList<int> &)>;

    // `selectedRows` null: the list has no selection, so Delete always beeps.
    static ExtendedTableDeleteKey *install(QWidget *list, SelectedRows selectedRows, RemoveRows removeRows = {});
    // An item view's selected rows.
    static ExtendedTableDeleteKey *install(QAbstractItemView *view, RemoveRows removeRows = {});
    static ExtendedTableDeleteKey *of(const QWidget *list);

    int beeps() const { return m_beeps; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ExtendedTableDeleteKey(QWidget *list, SelectedRows selectedRows, RemoveRows removeRows);

    SelectedRows m_selectedRows;
    RemoveRows m_removeRows;
    int m_beeps = 0;
};
