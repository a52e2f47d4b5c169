#pragma once

#include "app/touchstrip/TQTouchBar.h"
#include "app/touchstrip/TouchBarItem.h"

#include <QPointer>
#include <QStringList>
#include <QToolBar>

class QHBoxLayout;

// The touch strip: a tool bar along the bottom of a document window showing the items of the bar
// the selection installed, in the person's arrangement for that bar.
class TouchStrip : public QToolBar
{
    Q_OBJECT
public:
    explicit TouchStrip(QWidget *parent = nullptr);
    ~TouchStrip() override;

    TQTouchBar *touchBar() const { return m_bar.data(); }
    // Shows the bar; true when it was not shown already.
    bool setTouchBar(TQTouchBar *bar);
    // The identifiers of the items shown, in order.
    QStringList shownItemIdentifiers() const;
    TouchBarItem *shownItem(const QString &identifier) const;

    // The dialog that chooses and orders the shown bar's items.
    void customize();

private:
    void reload();
    void releaseViews();

    QPointer<TQTouchBar> m_bar;
    QWidget *m_row = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QList<QPointer<TouchBarItem>> m_items;
    QList<QPointer<QWidget>> m_views;
};
