#pragma once

#include "ui/controls/ColorWell.h"
#include "ui/controls/InfoPopover.h"
#include "ui/controls/TextFields.h"

#include <QHash>
#include <QList>
#include <QWidget>

class ExpandedView;
class PopUpButton;
class QLabel;
class QPushButton;
class QRadioButton;
class ResourceProtocolGSME;
class TQSegmentView;
class ValidationTextField;
class VLDocument;

// The Resource tab of the inspector: the project's resources in a pop-up, the chosen one's kind,
// name, units, costs, productivity and bar colour, whether the load view draws it, and the commands
// that add, delete, show and hide resources. It holds the chosen resource by identifier and looks it
// up in the project of its window's document at every use.
class ResourceInspectorController : public QWidget, private ValidationTextFieldDelegate, private DFColorWellDelegate
{
    Q_OBJECT
public:
    // Which field an edit is in; the numbers are the fields' tags.
    enum FieldTag { NameTag = 0, UnitsTag = 1, ProductivityTag = 3, CostUseTag = 4, CostHourTag = 5 };

    explicit ResourceInspectorController(QWidget *parent = nullptr);
    ~ResourceInspectorController() override;

    VLDocument *document() const;
    // The resource shown and edited, fetched from the project by its identifier; null when none.
    ResourceProtocolGSME *selectedResource() const;
    qint64 selectedResourceID() const { return m_selectedResourceID; }
    const QList<qint64> &resourcesIDs() const { return m_resourcesIDs; }

    void loadData();
    void reload();
    void startValue();
    bool isNoResource();
    void showAllResourceStatus();
    void showSelectResource();
    void showInfoResource();
    void resourceLoadStatus(qint64 resourceID);
    void actionPopUpButtonResource(int index);

    // Field edits.
    void controlTextDidEndEditing(ValidationTextField *field);
    // Up (true) or Down in a field; true when consumed.
    bool stepField(ValidationTextField *field, bool up);
    // Shows the message under the fields, and beside `near` when given; an empty one hides it.
    void say(QWidget *near, const QString &message);
    void changeKind(int index);
    void colorWellAction();

    // Commands.
    void actionButtonNewResource();
    void actionButtonDelete();
    void actionRadioButtonShow();
    void actionRadioButtonHide();
    void actionRadioButtonShowAll();
    void actionRadioButtonHideAll();
    // A resource the contacts popover created.
    void importResource(qint64 resourceID);

    // The keystroke filter of the five fields.
    bool textFieldShouldChangeTextInRange(ValidationTextField *field, int location, int length,
                                          const QString &replacement) override;

    // A typed number as the outline's cells read it (the user's locale, else a point or a comma for the
    // decimals), a trailing percent sign allowed; false when it does not read whole or is negative. An
    // empty text reads as 0.
    static bool readNumber(const QString &text, double &value);
    // Amounts of money, the currency's sign or code allowed: cut, not rounded, to whole hundredths.
    static bool readAmount(const QString &text, double &value);
    // Why the last entry of a field was refused; empty when it was taken.
    QString lastMessage() const { return m_lastMessage; }

    ExpandedView *expandedViewResourceLoad() const { return m_expandedViewResourceLoad; }
    ExpandedView *expandedViewAddNewResource() const { return m_expandedViewAddNewResource; }
    ExpandedView *expandedViewResourceInfo() const { return m_expandedViewResourceInfo; }
    QRadioButton *radioButtonShowAll() const { return m_radioButtonShowAll; }
    QRadioButton *radioButtonHideAll() const { return m_radioButtonHideAll; }
    QPushButton *buttonNewResource() const { return m_buttonNewResource; }
    QPushButton *buttonNewResourceFromContacts() const { return m_buttonNewResourceFromContacts; }
    PopUpButton *popUpButtonResource() const { return m_popUpButtonResource; }
    TQSegmentView *segmentViewType() const { return m_segmentViewType; }
    ValidationTextField *textFieldName() const { return m_textFieldName; }
    ValidationTextField *textFieldUnits() const { return m_textFieldUnits; }
    ValidationTextField *textFieldCostUse() const { return m_textFieldCostUse; }
    ValidationTextField *textFieldCostHour() const { return m_textFieldCostHour; }
    ValidationTextField *textFieldProductivity() const { return m_textFieldProductivity; }
    DFColorWell *colorWell() const { return m_colorWell; }
    QRadioButton *radioButtonShow() const { return m_radioButtonShow; }
    QRadioButton *radioButtonHide() const { return m_radioButtonHide; }
    QPushButton *buttonDeleteResource() const { return m_buttonDeleteResource; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int numberOfRowsInColorWell(DFColorWell *well) override;
    VLColor colorWell(DFColorWell *well, int row) override;
    VLColor colorBorderWell(DFColorWell *well, int row) override;

    void buildView();
    void localizable();
    void viewWillAppear();
    void addNotification();
    void removeNotifications();
    void applyKindRule();
    void showAddedResource(qint64 resourceID);
    void selectResource(qint64 resourceID);
    void changeShownList(const std::function<void(QList<qint64> &)> &change);
    void resizeHeader();
    void post(const QString &name, bool withObject = true) const;
    void fillField(ValidationTextField *field, const QString &text);
    QList<ValidationTextField *> fields() const;

    QList<qint64> m_resourcesIDs;
    qint64 m_selectedResourceID = -1;
    bool m_shown = false;
    bool m_showingResource = false;
    QList<VLColor> m_colors;
    QList<VLColor> m_colorsBorder;

    ExpandedView *m_expandedViewResourceLoad = nullptr;
    ExpandedView *m_expandedViewAddNewResource = nullptr;
    ExpandedView *m_expandedViewResourceInfo = nullptr;
    QRadioButton *m_radioButtonShowAll = nullptr;
    QRadioButton *m_radioButtonHideAll = nullptr;
    QPushButton *m_buttonNewResource = nullptr;
    QPushButton *m_buttonNewResourceFromContacts = nullptr;
    QLabel *m_labelResource = nullptr;
    PopUpButton *m_popUpButtonResource = nullptr;
    TQSegmentView *m_segmentViewType = nullptr;
    QLabel *m_labelName = nullptr;
    ValidationTextField *m_textFieldName = nullptr;
    QLabel *m_labelUnits = nullptr;
    ValidationTextField *m_textFieldUnits = nullptr;
    QLabel *m_labelCostUse = nullptr;
    ValidationTextField *m_textFieldCostUse = nullptr;
    QLabel *m_labelCostHour = nullptr;
    ValidationTextField *m_textFieldCostHour = nullptr;
    QLabel *m_labelProductivity = nullptr;
    ValidationTextField *m_textFieldProductivity = nullptr;
    QLabel *m_labelBarColor = nullptr;
    DFColorWell *m_colorWell = nullptr;
    QLabel *m_labelResourceLoad = nullptr;
    QRadioButton *m_radioButtonShow = nullptr;
    QRadioButton *m_radioButtonHide = nullptr;
    QPushButton *m_buttonDeleteResource = nullptr;
    QLabel *m_messageLabel = nullptr;
    QString m_lastMessage;
};
