/*
 * Shows a bar's items as a list of rows that can be ticked and moved, and hands the ticked ones to
 * the bar in list order on OK. The list widget is the whole working state: ticking, moving and
 * restoring defaults change only its rows. The bar is written to in accept alone, so Cancel leaves
 * it as it was. The bar is held through a QPointer, and the methods that use it check that it
 * still exists.
 */
#include "app/touchstrip/TouchStripCustomizeDialog.h"

#include "app/touchstrip/TQTouchBar.h"
#include "app/touchstrip/TouchBarManager.h"
#include "platform/Localized.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A row's text is a localized label, so the item's identifier travels beside it under this role.
constexpr int kIdentifierRole = Qt::UserRole;
}

TouchStripCustomizeDialog::TouchStripCustomizeDialog(TQTouchBar *bar, QWidget *parent) : QDialog(parent), m_bar(bar)
{
    setObjectName(QStringLiteral("CustomizeTouchBar"));
    setWindowTitle(TQLocalized::string(QStringLiteral("Customize Touch Bar")));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("items"));
    row->addWidget(m_list, 1);
    auto *side = new QVBoxLayout;
    auto *up = new QPushButton(TQLocalized::string(QStringLiteral("Move Up")), this);
    auto *down = new QPushButton(TQLocalized::string(QStringLiteral("Move Down")), this);
    auto *defaults = new QPushButton(TQLocalized::string(QStringLiteral("Restore Defaults")), this);
    up->setObjectName(QStringLiteral("up"));
    down->setObjectName(QStringLiteral("down"));
    defaults->setObjectName(QStringLiteral("defaults"));
    side->addWidget(up);
    side->addWidget(down);
    side->addStretch(1);
    side->addWidget(defaults);
    row->addLayout(side);
    layout->addLayout(row);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(up, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveCurrent(1); });
    connect(defaults, &QPushButton::clicked, this, &TouchStripCustomizeDialog::restoreDefaults);
    connect(buttons, &QDialogButtonBox::accepted, this, &TouchStripCustomizeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TouchStripCustomizeDialog::reject);
    // The list must exist by now, since fillList clears it first; a null bar leaves it empty.
    fillList(bar ? bar->itemIdentifiers() : QStringList());
}

void TouchStripCustomizeDialog::fillList(const QStringList &shown)
{
    m_list->clear();
    if (!m_bar)
        return;
    // What the bar shows first, in its order, then what else it offers.
    QStringList order = shown;
    // With B, A shown and A, B, C offered, the order becomes B, A, C, and C starts unticked.
    for (const QString &identifier : m_bar->customizationAllowedItemIdentifiers()) {
        if (!order.contains(identifier))
            order.append(identifier);
    }
    for (const QString &identifier : std::as_const(order)) {
        const QString key = TouchBarManager::customizationLabelKey(identifier);
        // An item this system cannot show is not offered.
        if (key.isEmpty())
            continue;
        // Giving the list as parent appends the row, so rows follow the order built above.
        auto *entry = new QListWidgetItem(TQLocalized::string(key), m_list);
        entry->setData(kIdentifierRole, identifier);
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        entry->setCheckState(shown.contains(identifier) ? Qt::Checked : Qt::Unchecked);
    }
    m_list->setCurrentRow(0);
}

QStringList TouchStripCustomizeDialog::chosenIdentifiers() const
{
    QStringList chosen;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem *entry = m_list->item(row);
        if (entry->checkState() == Qt::Checked)
            chosen.append(entry->data(kIdentifierRole).toString());
    }
    return chosen;
}

void TouchStripCustomizeDialog::moveCurrent(int step)
{
    const int row = m_list->currentRow();
    const int target = row + step;
    // The row is -1 when nothing is current. In a list of three, row 2 moved down gives target 3,
    // which is past the end, so nothing moves.
    if (row < 0 || target < 0 || target >= m_list->count())
        return;
    // The entry keeps its tick and identifier while it is out. The target counts in the shortened
    // list: from A, B, C, A leaves B, C and goes back in at 1, giving B, A, C.
    QListWidgetItem *entry = m_list->takeItem(row);
    m_list->insertItem(target, entry);
    // Taking the entry out made another row current; this lets repeated clicks carry the same
    // entry on.
    m_list->setCurrentRow(target);
}

void TouchStripCustomizeDialog::restoreDefaults()
{
    if (m_bar)
        fillList(m_bar->defaultItemIdentifiers());
}

void TouchStripCustomizeDialog::accept()
{
    // The bar gets the choice before the base class closes the dialog and emits accepted, so
    // whoever listens to that signal finds it already stored.
    if (m_bar)
        m_bar->setItemIdentifiers(chosenIdentifiers());
    QDialog::accept();
}
