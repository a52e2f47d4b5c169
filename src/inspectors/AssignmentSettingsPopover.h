#pragma once

#include "table/cells/TablePopover.h"
#include "ui/controls/TextFields.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The popover of one assignment (one resource on one task): its units, typed, stepped with the minus
// and plus buttons or with Up and Down, and the effort and cost they give. It holds the two identifiers
// and looks the task and the resource up at every use; the table that opened it reloads when it closes.
class ResourceSettingsViewController : public TablePopover, private ValidationTextFieldDelegate
{
    Q_OBJECT
public:
    ResourceSettingsViewController(VLDocument *document, qint64 taskID, qint64 resourceID, QWidget *parent = nullptr);

    qint64 resourceID() const { return m_resourceID; }
    // Called once after the popover closed.
    void setReload(std::function<void()> reload) { m_reload = std::move(reload); }

    // Units, effort and cost as the model holds them now.
    void startValue();
    void actionButtonAssignMinus();
    void actionButtonAssignPlus();
    // The end of an edit of the units field.
    void unitsDidEndEditing();

    ValidationTextField *textFieldAssign() const { return m_textFieldAssign; }
    QLineEdit *textFieldAssignEffort() const { return m_textFieldAssignEffort; }
    QLineEdit *textFieldResourceCost() const { return m_textFieldResourceCost; }
    QPushButton *buttonAssignMinus() const { return m_buttonAssignMinus; }
    QPushButton *buttonAssignPlus() const { return m_buttonAssignPlus; }
    QString lastMessage() const { return m_lastMessage; }

protected:
    void popoverWillClose(bool discard) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool textFieldShouldChangeTextInRange(ValidationTextField *field, int location, int length,
                                          const QString &replacement) override;
    void step(bool up, double amount, bool announce);
    void post(const char *name, bool withObject);

    qint64 m_resourceID;
    std::function<void()> m_reload;
    QString m_shownUnits;
    QString m_lastMessage;
    QLabel *m_labelAssign;
    ValidationTextField *m_textFieldAssign;
    QPushButton *m_buttonAssignMinus;
    QPushButton *m_buttonAssignPlus;
    QLabel *m_labelAssignEffort;
    QLineEdit *m_textFieldAssignEffort;
    QLabel *m_labelResourceCost;
    QLineEdit *m_textFieldResourceCost;
};
