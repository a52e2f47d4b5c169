#pragma once

#include <QComboBox>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class TaskInspectorController;
class TaskProtocolMTG;

// A combo box of the inspector whose candidates are rebuilt each time its list opens, completes a
// typed title (without regard to case) to the first candidate that begins with it, and reports the
// choice of an item or Return over a chosen one.
class TaskInspectorComboBox : public QComboBox
{
    Q_OBJECT
public:
    struct Candidate
    {
        qint64 identifier;
        QString title;
    };
    using Loader = std::function<QList<Candidate>()>;

    TaskInspectorComboBox(bool showIdentifiers, QWidget *parent = nullptr);

    void setLoader(Loader loader) { m_loader = std::move(loader); }
    // Rebuilds the items from the loader.
    void loadCandidates();
    // Drops the items: the next keystroke or opening of the list builds them anew.
    void forgetCandidates();
    const QList<Candidate> &candidates() const { return m_candidates; }
    // The title of the first candidate whose title begins with `typed`, case aside; empty for none.
    static QString completedString(const QList<Candidate> &candidates, const QString &typed);
    // The candidate chosen in the list or named by the text; -1 for none.
    int selectedCandidate() const;

    void showPopup() override;

signals:
    void candidateChosen(qint64 identifier);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_showIdentifiers;
    bool m_loading = false;
    Loader m_loader;
    QList<Candidate> m_candidates;
};

// One relation of the shown task: the other task's number and title (renamed in place), the type, the
// lag (typed or stepped with Up and Down) and a delete button. It holds the relation's identifier and
// looks it up at every use.
class TaskRelationRow : public QWidget
{
    Q_OBJECT
public:
    TaskRelationRow(TaskInspectorController *inspector, bool isPrerequisites, qint64 relationID, QWidget *parent);

    qint64 relationID() const { return m_relationID; }
    void setCellValue();

    QLabel *numberLabel() const { return m_numberLabel; }
    QLineEdit *titleField() const { return m_titleField; }
    QComboBox *typePopUp() const { return m_typePopUp; }
    QLineEdit *lagField() const { return m_lagField; }
    QToolButton *deleteButton() const { return m_deleteButton; }

    // The row's edits, as the controls make them.
    void renameOtherTask();
    void changeType(int type);
    void lagDidEndEditing();
    void stepLag(int direction);
    void deleteRelation();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TaskProtocolMTG *otherTask() const;

    TaskInspectorController *m_inspector;
    bool m_isPrerequisites;
    qint64 m_relationID;
    QLabel *m_numberLabel;
    QLineEdit *m_titleField;
    QComboBox *m_typePopUp;
    QLineEdit *m_lagField;
    QToolButton *m_deleteButton;
    QString m_shownLag;
};

// The predecessor or successor table of the task inspector: one row per relation that ends (starts)
// at the shown task, "No Predecessors" ("No Successors") when there is none, and the combo box that
// adds a relation to a candidate task.
class TaskRelationTable : public QWidget
{
    Q_OBJECT
public:
    TaskRelationTable(TaskInspectorController *inspector, bool isPrerequisites, QWidget *parent = nullptr);

    bool isPrerequisites() const { return m_isPrerequisites; }
    // Rebuilds the rows from the shown task; rows of the same relations are refreshed in place.
    void reload();
    void clear();
    const QList<qint64> &relationIDs() const { return m_relationIDs; }
    QList<TaskRelationRow *> rows() const { return m_rows; }
    QLabel *placeholderLabel() const { return m_placeholder; }
    TaskInspectorComboBox *comboBox() const { return m_comboBox; }

    // The tasks the shown task may be linked to on this side, in outline order.
    QList<TaskProtocolMTG *> candidates() const;
    // Links the shown task to the candidate; a link the model refuses changes nothing and says why.
    void addRelationToTask(qint64 taskID);

private:
    TaskInspectorController *m_inspector;
    bool m_isPrerequisites;
    QList<qint64> m_relationIDs;
    QList<TaskRelationRow *> m_rows;
    QVBoxLayout *m_rowsLayout;
    QLabel *m_placeholder;
    TaskInspectorComboBox *m_comboBox;
};
