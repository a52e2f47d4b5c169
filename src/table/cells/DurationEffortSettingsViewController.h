#pragma once

#include "table/cells/TablePopover.h"

#include <QList>

#include <functional>

class QLabel;
class QLineEdit;

// Edits one amount of working time (a duration, an effort or a lag) as whole years, months, weeks,
// days and hours of the document's unit lengths. Each finished field stores the amount through the
// host's operation and shows it again normalised. No view of the application presents it yet; a host
// configures it as below and shows it.
class DurationEffortSettingsViewController : public QFrame
{
    Q_OBJECT

public:
    // What the host refreshes after a change, which also names the announcement.
    enum class ReloadKind { None, TaskInspector, EffortCell, DurationCell, LagCell };
    // The host's set operation, for the task inspector's announcement.
    enum class SetOperation { None, Duration, Effort, Lag };
    static constexpr double kMaxAmount = 72000000.0;

    explicit DurationEffortSettingsViewController(QWidget *parent = nullptr);
    ~DurationEffortSettingsViewController() override;

    void setDocument(VLDocument *document) { m_document = document; }
    VLDocument *document() const { return m_document; }
    void setPropertyForChange(double seconds) { m_propertyForChange = seconds; }
    double propertyForChange() const { return m_propertyForChange; }
    void setCanBeMinus(bool value) { m_canBeMinus = value; }
    void setSetValue(std::function<void(double)> setValue, SetOperation operation);
    void setReload(std::function<void()> reload, ReloadKind kind);
    bool isShowPopOver() const { return m_isShowPopOver; }

    // The counts in the order year, month, week, day, hour.
    const QList<int> &periodsCount() const { return m_periodsCount; }
    // Field of unit index 0 (years) .. 4 (hours).
    QLineEdit *field(int index) const { return m_fields[index]; }

    void setupPeriodsCounts();
    void startValue();
    // A field's edit is finished: its count is taken and the amount stored.
    void controlTextDidEndEditing(int index);
    void saveResults();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    double unitLength(int index) const;

    VLDocument *m_document = nullptr;
    double m_propertyForChange = 0.0;
    bool m_canBeMinus = false;
    std::function<void(double)> m_setValue;
    SetOperation m_operation = SetOperation::None;
    std::function<void()> m_reload;
    ReloadKind m_reloadKind = ReloadKind::None;
    bool m_isShowPopOver = false;
    QList<int> m_periodsCount{0, 0, 0, 0, 0};
    QLabel *m_labels[5];
    QLineEdit *m_fields[5];
};
