#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class ExpandedView;
class PopUpButton;
class QCheckBox;
class QLabel;
class QPushButton;
struct Notification;
class VLDocument;

// The View tab of the inspector: the task filter, the baseline drawn under the bars (and the deletion
// of baselines), the two bar labels with the left one's prefix, and the critical path. Every choice
// goes straight to the model; the pane reads the stored values whenever it is about to be shown.
class ViewInspectorController : public QWidget
{
    Q_OBJECT
public:
    // Filter kinds, in the order of their pop-up.
    enum FilterKind { NoFilter = 0, ByResource = 1, ByStatus = 2, ByType = 3 };

    explicit ViewInspectorController(QWidget *parent = nullptr);
    ~ViewInspectorController() override;

    VLDocument *document() const;

    void startValue();
    void startValueFilter();
    void updateEnabledControls();
    void setPopUpButtonFilterArray();
    // Refills the baseline list when the post names the pane's document, then selects the shown one.
    void setPopUpButtonBaselineArray(const Notification &notification);

    // The user's choices, by item index.
    void popUpButtonFilterByChange(int index);
    void popUpButtonFilterChange(int index);
    void popUpButtonBaselineChange(int index);
    void popUpButtonTaskPrefixChange(int index);
    void popUpButtonLeftLabelChange(int index);
    void popUpButtonRightLabelChange(int index);
    void buttonBaselineDelete();
    void checkBoxShowCriticalPathChange();

    const QList<qint64> &resourceKeys() const { return m_resourceKeys; }
    const QStringList &baselines() const { return m_baselines; }

    ExpandedView *expandedViewFilter() const { return m_expandedViewFilter; }
    ExpandedView *expandedViewBaseline() const { return m_expandedViewBaseline; }
    ExpandedView *expandedViewGanttBarLabels() const { return m_expandedViewGanttBarLabels; }
    ExpandedView *expandedViewCriticalPath() const { return m_expandedViewCriticalPath; }
    PopUpButton *popUpButtonFilterBy() const { return m_popUpButtonFilterBy; }
    PopUpButton *popUpButtonFilter() const { return m_popUpButtonFilter; }
    PopUpButton *popUpButtonBaseline() const { return m_popUpButtonBaseline; }
    QPushButton *buttonDeleteBaseline() const { return m_buttonDeleteBaseline; }
    PopUpButton *popUpButtonTaskPrefix() const { return m_popUpButtonTaskPrefix; }
    PopUpButton *popUpButtonLeftLabel() const { return m_popUpButtonLeftLabel; }
    PopUpButton *popUpButtonRightLabel() const { return m_popUpButtonRightLabel; }
    QCheckBox *checkBoxShowCriticalPath() const { return m_checkBoxShowCriticalPath; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildView();
    void localizable();
    void viewWillAppear();
    void addObservers();
    void removeObservers();
    void addNotification();
    void removeNotifications();
    void observeCriticalPath();
    void showCriticalPathState();
    void fillLabelPopUp(PopUpButton *button);
    void selectShownBaseline();
    void selectBaseline(const Notification &notification);
    void post(const QString &name, const QVariant &object = QVariant()) const;
    void alert(const QString &message, const QString &information);

    bool m_isSetData = false;
    bool m_shown = false;
    QList<qint64> m_resourceKeys;
    QStringList m_baselines;
    QMetaObject::Connection m_viewModeConnection;
    QObject *m_criticalPathObserver = nullptr;

    ExpandedView *m_expandedViewFilter = nullptr;
    ExpandedView *m_expandedViewBaseline = nullptr;
    ExpandedView *m_expandedViewGanttBarLabels = nullptr;
    ExpandedView *m_expandedViewCriticalPath = nullptr;
    QLabel *m_labelFilterBy = nullptr;
    PopUpButton *m_popUpButtonFilterBy = nullptr;
    QLabel *m_labelOption = nullptr;
    PopUpButton *m_popUpButtonFilter = nullptr;
    QLabel *m_labelBaseline = nullptr;
    PopUpButton *m_popUpButtonBaseline = nullptr;
    QPushButton *m_buttonDeleteBaseline = nullptr;
    QLabel *m_labelTaskPrefix = nullptr;
    PopUpButton *m_popUpButtonTaskPrefix = nullptr;
    QLabel *m_labelLeftLabel = nullptr;
    PopUpButton *m_popUpButtonLeftLabel = nullptr;
    QLabel *m_labelRightLabel = nullptr;
    PopUpButton *m_popUpButtonRightLabel = nullptr;
    QCheckBox *m_checkBoxShowCriticalPath = nullptr;
};
