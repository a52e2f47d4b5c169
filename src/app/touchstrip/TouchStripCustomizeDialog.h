#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QListWidget;
class QPushButton;
class TQTouchBar;

// Chooses and orders the items one bar of the touch strip shows, from the items it offers; OK
// keeps the choice for that bar.
class TouchStripCustomizeDialog : public QDialog
{
    Q_OBJECT
public:
    TouchStripCustomizeDialog(TQTouchBar *bar, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    // The ticked items, in list order.
    QStringList chosenIdentifiers() const;
    // Moves the current entry one place up or down.
    void moveCurrent(int step);
    // Ticks exactly the bar's defaults, in their order.
    void restoreDefaults();

    void accept() override;

private:
    void fillList(const QStringList &shown);

    QPointer<TQTouchBar> m_bar;
    QListWidget *m_list = nullptr;
};
