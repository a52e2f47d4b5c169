/*
 * Lists a task's links and lets them be edited, removed and added; a flag makes a table show
 * either predecessors or successors. The table turns relation identifiers into rows, and a row
 * looks its relation up by identifier when it acts, so it holds no model object across a change.
 * Edits go to the model first, after which the type and lag cells are read back from it. The combo
 * box gets its candidates from the table through a loader and returns the chosen one by signal.
 * Rows are kept while the identifiers stay the same and rebuilt otherwise.
 */
#include "inspectors/TaskRelationTable.h"

#include "document/VLDocument.h"
#include "editing/TypedValues.h"
#include "inspectors/TaskInspectorController.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/IdentifierLists.h"
#include "platform/Localized.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"
#include "appearance/AppFonts.h"
#include "ui/controls/CellSupport.h"
#include "ui/controls/ControlPainting.h"

#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <QHelpEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kRowHeight = 24;

// Type code = index.
constexpr const char *kRelationTypeTitles[] = {"F → S", "F → F", "S → F", "S → S"};

void applyLabelLook(QWidget *widget, bool enabled = true)
{
    widget->setFont(AppFonts::SFProTextLight13());
    QPalette palette = widget->palette();
    const QColor colour = ControlPainting::namedColor(enabled ? "ControlViewType1FontColor"
                                                              : "ControlViewType1FontDisableColor");
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

void post(const char *name, const QVariant &object, VLDocument *document)
{
    CellSupport::post(QString::fromLatin1(name), object, document);
}

// The other task's title: cut short with an ellipsis where the row has no room for it, whole while it
// is edited. The text itself stays whole, so that leaving the field renames nothing.
class ElidingTitleField : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QStyleOptionFrame option;
        initStyleOption(&option);
        // The room is the style's content area less the text margins and 2 pixels on either side:
        // 100 wide without margins leaves 96.
        QRect room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
        room.adjust(kTextMargin, 0, -kTextMargin, 0);
        // With focus the ordinary painting stays, since the caret and selection belong to the full
        // text and not to a shortened drawing.
        if (hasFocus() || fontMetrics().horizontalAdvance(text()) <= room.width()) {
            QLineEdit::paintEvent(event);
            return;
        }
        QPainter painter(this);
        // The base painting is skipped on this path, so the panel behind the text has to be drawn
        // here first.
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
    }

    // The whole title, however short the field shows it.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip && !text().isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
            return true;
        }
        return QLineEdit::event(event);
    }

private:
    // The room the field keeps on either side of its text.
    static constexpr int kTextMargin = 2;
};

} // namespace

// ---- TaskInspectorComboBox ----

TaskInspectorComboBox::TaskInspectorComboBox(bool showIdentifiers, QWidget *parent)
    : QComboBox(parent), m_showIdentifiers(showIdentifiers)
{
    // Has to come first: the line edit used below exists from the moment the box is editable.
    // NoInsert keeps typed text from becoming an item, which would break the match between item
    // index and candidate index.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Completion is ours: by title, whatever the identifier shown in front of it.
    setCompleter(nullptr);
    setFont(AppFonts::SFProTextLight13());
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_loading || index < 0 || index >= m_candidates.size())
            return;
        // Copied out before the signal, because the receiver may empty m_candidates, as
        // addRelationToTask does through forgetCandidates.
        const qint64 chosen = m_candidates.at(index).identifier;
        // The item is taken at once and the list keeps no selection.
        setCurrentIndex(-1);
        emit candidateChosen(chosen);
    });
    lineEdit()->installEventFilter(this);
    // textEdited reports typing and not setText, so the completion written below does not call
    // this again.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &typed) {
        if (typed.isEmpty())
            return;
        // A new entry reads the candidates as they are now.
        if (m_candidates.isEmpty() || typed.size() == 1)
            loadCandidates();
        // With Pl typed and a candidate Planning, the field gets Planning with 6 characters
        // selected from position 2. The next key typed replaces that selected tail, so typing on
        // is not hindered.
        const QString completed = completedString(m_candidates, typed);
        if (completed.isEmpty() || completed.size() <= typed.size())
            return;
        lineEdit()->setText(completed);
        lineEdit()->setSelection(int(typed.size()), int(completed.size() - typed.size()));
    });
}

// Rebuilds the items in the order of m_candidates, which lets an item index serve as a candidate
// index. Clearing the box also empties its edit line, so the typed text is saved and put back, and
// the current index is reset because adding to an empty box selects the first item. m_loading
// keeps the activated handler quiet meanwhile.
void TaskInspectorComboBox::loadCandidates()
{
    m_loading = true;
    const QString typed = currentText();
    m_candidates = m_loader ? m_loader() : QList<Candidate>();
    clear();
    for (const Candidate &candidate : std::as_const(m_candidates)) {
        addItem(m_showIdentifiers ? QStringLiteral("%1. %2").arg(candidate.identifier).arg(candidate.title)
                                  : candidate.title);
    }
    setCurrentIndex(-1);
    setEditText(typed);
    m_loading = false;
}

// The first candidate in list order wins, case ignored, and its title is returned as written, so
// pl also gives Planning. An empty result means no completion.
QString TaskInspectorComboBox::completedString(const QList<Candidate> &candidates, const QString &typed)
{
    for (const Candidate &candidate : candidates) {
        if (candidate.title.startsWith(typed, Qt::CaseInsensitive))
            return candidate.title;
    }
    return {};
}

// Gives an index into m_candidates, or -1. A bare title matches whatever the case of its letters,
// and the first of several equal titles wins; the form with the number in front, such as 12.
// Design, must match exactly and tells equal titles apart.
int TaskInspectorComboBox::selectedCandidate() const
{
    const QString text = currentText().trimmed();
    if (text.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_candidates.size(); ++i) {
        const Candidate &candidate = m_candidates.at(i);
        if (text.compare(candidate.title, Qt::CaseInsensitive) == 0
            || (m_showIdentifiers && text == QStringLiteral("%1. %2").arg(candidate.identifier).arg(candidate.title)))
            return int(i);
    }
    return -1;
}

void TaskInspectorComboBox::showPopup()
{
    loadCandidates();
    QComboBox::showPopup();
}

bool TaskInspectorComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != lineEdit() || event->type() != QEvent::KeyPress)
        return QComboBox::eventFilter(watched, event);
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Handled: no value changes and the list does not open.
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The list may have been dropped by forgetCandidates while the text stayed, so it is
        // loaded before the match is sought.
        if (m_candidates.isEmpty())
            loadCandidates();
        const int index = selectedCandidate();
        if (index >= 0)
            emit candidateChosen(m_candidates.at(index).identifier);
        return true;
    }
    default:
        return QComboBox::eventFilter(watched, event);
    }
}

// Drops a list that a change has made stale; the next typing, Return or opening loads a new one.
// The edit text is saved around clear(), which would wipe it.
void TaskInspectorComboBox::forgetCandidates()
{
    m_loading = true;
    const QString typed = currentText();
    m_candidates.clear();
    clear();
    setEditText(typed);
    m_loading = false;
}

// ---- TaskRelationRow ----

TaskRelationRow::TaskRelationRow(TaskInspectorController *inspector, bool isPrerequisites, qint64 relationID,
                                 QWidget *parent)
    : QWidget(parent), m_inspector(inspector), m_isPrerequisites(isPrerequisites), m_relationID(relationID),
      m_numberLabel(new QLabel(this)), m_titleField(new ElidingTitleField(this)), m_typePopUp(new QComboBox(this)),
      m_lagField(new QLineEdit(this)), m_deleteButton(new QToolButton(this))
{
    setFixedHeight(kRowHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_numberLabel->setFixedWidth(30);
    m_numberLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_titleField->setFrame(false);
    m_titleField->setMinimumWidth(60);
    // Added in the order of the type codes, so that the popup's index is the relation type;
    // setCellValue and changeType convert between the two on that basis.
    for (const char *title : kRelationTypeTitles)
        m_typePopUp->addItem(TQLocalized::string(QString::fromUtf8(title)));
    m_typePopUp->setFixedWidth(66);
    m_lagField->setFrame(false);
    m_lagField->setFixedWidth(58);
    m_lagField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_deleteButton->setText(QStringLiteral("×"));
    m_deleteButton->setAutoRaise(true);
    m_deleteButton->setToolTip(TQLocalized::string(QStringLiteral("Delete")));
    m_deleteButton->setFixedSize(18, 18);
    for (QWidget *cell : {static_cast<QWidget *>(m_numberLabel), static_cast<QWidget *>(m_titleField),
                          static_cast<QWidget *>(m_typePopUp), static_cast<QWidget *>(m_lagField)})
        applyLabelLook(cell);
    // Wide enough for six digits in the label's own font: a plan's identifiers pass 9,999.
    m_numberLabel->setFixedWidth(
        std::max(30, m_numberLabel->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 2));
    layout->addWidget(m_numberLabel);
    layout->addWidget(m_titleField, 1);
    layout->addWidget(m_typePopUp);
    layout->addWidget(m_lagField);
    layout->addWidget(m_deleteButton);
    m_lagField->installEventFilter(this);

    connect(m_titleField, &QLineEdit::editingFinished, this, &TaskRelationRow::renameOtherTask);
    // activated comes from the user's choice and not from setCurrentIndex, so filling the cells in
    // setCellValue does not write the type back to the model.
    connect(m_typePopUp, &QComboBox::activated, this, &TaskRelationRow::changeType);
    connect(m_lagField, &QLineEdit::editingFinished, this, &TaskRelationRow::lagDidEndEditing);
    connect(m_deleteButton, &QToolButton::clicked, this, &TaskRelationRow::deleteRelation);
    setCellValue();
}

// Finds the end of the link away from the inspected task. For a link from 3 to 7, the predecessor
// row of task 7 gives 3 and the successor row of task 3 gives 7. Null when the relation no longer
// exists.
TaskProtocolMTG *TaskRelationRow::otherTask() const
{
    VLDocument *document = m_inspector->document();
    Project *project = CellSupport::projectOf(document);
    const Relation *relation = project ? project->relationFromID(m_relationID) : nullptr;
    if (!relation)
        return nullptr;
    return project->taskFromID(m_isPrerequisites ? relation->from() : relation->to());
}

void TaskRelationRow::setCellValue()
{
    VLDocument *document = m_inspector->document();
    Project *project = CellSupport::projectOf(document);
    const Relation *relation = project ? project->relationFromID(m_relationID) : nullptr;
    const TaskProtocolMTG *other = otherTask();
    m_numberLabel->setText(relation ? QString::number(m_isPrerequisites ? relation->from() : relation->to())
                                    : QString());
    // A title being typed is not overwritten by a refresh. Otherwise the cursor goes to the start,
    // so that a long title shows its beginning.
    if (!m_titleField->hasFocus()) {
        m_titleField->setText(other ? other->title() : QString());
        m_titleField->setCursorPosition(0);
    }
    if (relation && relation->typeOfRelation() <= kStartToStart)
        m_typePopUp->setCurrentIndex(int(relation->typeOfRelation()));
    const ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    // Remembered as shown, because lagDidEndEditing compares the field with it to tell an edit
    // from a mere visit.
    m_shownLag = relation && settings ? settings->parseTimeBufferNSTimeInterval(relation->connectionTimeBuffer())
                                      : QString();
    m_lagField->setText(m_shownLag);
    m_lagField->setToolTip(m_shownLag);
    for (QWidget *control : {static_cast<QWidget *>(m_titleField), static_cast<QWidget *>(m_typePopUp),
                             static_cast<QWidget *>(m_lagField), static_cast<QWidget *>(m_deleteButton)})
        control->setEnabled(relation != nullptr);
}

void TaskRelationRow::renameOtherTask()
{
    VLDocument *document = m_inspector->document();
    TaskProtocolMTG *other = otherTask();
    if (!other)
        return;
    const QString typed = m_titleField->text();
    // editingFinished also arrives when the field is merely left; the comparison keeps that from
    // recording an undo step.
    if (typed != other->title()) {
        if (typed.trimmed().isEmpty()) {
            // A task keeps a title: an emptied one comes back.
            m_titleField->setText(other->title());
        } else {
            CellSupport::recordEditedTask(document, other->uniqueID());
            CellSupport::openUndoBuffer(document);
            other->title(typed);
            CellSupport::closeUndoBuffer(document, true);
        }
    }
    post("TTTitle", QVariant(), document);
}

void TaskRelationRow::changeType(int type)
{
    VLDocument *document = m_inspector->document();
    Project *project = CellSupport::projectOf(document);
    Relation *relation = project ? project->relationFromID(m_relationID) : nullptr;
    // A negative index is turned away before the cast to quint64, where -1 would become a huge
    // type code.
    if (!relation || type < 0)
        return;
    if (quint64(type) != relation->typeOfRelation()) {
        relation->typeOfRelation(quint64(type));
        // The relation is looked up again after the setter, which reports nothing here. A type
        // other than the one asked for means the model did not take it, and setCellValue below
        // puts the popup back to what it holds.
        if (Relation *after = project->relationFromID(m_relationID); after && after->typeOfRelation() != quint64(type))
            m_inspector->say(m_typePopUp,
                             TQLocalized::string(QStringLiteral("These tasks are already linked that way; nothing "
                                                                "was changed.")));
    }
    setCellValue();
    post("TTConnectType", QVariant(), document);
}

void TaskRelationRow::lagDidEndEditing()
{
    VLDocument *document = m_inspector->document();
    Project *project = CellSupport::projectOf(document);
    Relation *relation = project ? project->relationFromID(m_relationID) : nullptr;
    const ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    // A text left as shown changes nothing, even where the shown lag is rounded.
    if (!relation || !settings || m_lagField->text() == m_shownLag)
        return;
    double lag = 0.0;
    QString why;
    if (!TypedValues::readLag(*settings, m_lagField->text(), &lag, &why)) {
        m_inspector->say(m_lagField, TQLocalized::string(QStringLiteral("%1; nothing was changed.")).arg(why));
        setCellValue();
        return;
    }
    if (lag != relation->connectionTimeBuffer())
        relation->setConnectionTimeBufferWithNumber(lag);
    setCellValue();
    post("TTConnectBuffer", QVariant(), document);
}

void TaskRelationRow::stepLag(int direction)
{
    VLDocument *document = m_inspector->document();
    Project *project = CellSupport::projectOf(document);
    Relation *relation = project ? project->relationFromID(m_relationID) : nullptr;
    const ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    if (!relation || !settings)
        return;
    // No lower bound: below zero the lag becomes a lead.
    const double step = TypedValues::stepLength(*settings, false);
    // direction is 1 or -1. With a step of 3600, Down takes a lag of 1800 to 1800 - 3600 = -1800.
    relation->connectionTimeBuffer(relation->connectionTimeBuffer() + direction * step);
    setCellValue();
    post("TTConnectBuffer", QVariant(), document);
}

void TaskRelationRow::deleteRelation()
{
    VLDocument *document = m_inspector->document();
    Project *project = CellSupport::projectOf(document);
    Relation *relation = project ? project->relationFromID(m_relationID) : nullptr;
    if (!relation)
        return;
    // The edit is recorded under the inspected task, not the one at the other end, and before
    // killSelf, while the link still exists.
    CellSupport::recordEditedTask(document, m_inspector->taskID());
    CellSupport::post(QStringLiteral("UndoManagerAddChanges"), QVariant(), document);
    relation->killSelf();
    // The reload drops this row, but clear() uses deleteLater, so the row lives until control
    // returns to the event loop. relation must not be used after killSelf.
    m_inspector->reloadRelationsData();
    post("TTDeleteConnect", QVariant(), document);
}

bool TaskRelationRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lagField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepLag(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- TaskRelationTable ----

TaskRelationTable::TaskRelationTable(TaskInspectorController *inspector, bool isPrerequisites, QWidget *parent)
    : QWidget(parent), m_inspector(inspector), m_isPrerequisites(isPrerequisites), m_rowsLayout(new QVBoxLayout),
      m_placeholder(new QLabel(this)), m_comboBox(new TaskInspectorComboBox(true, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 6);
    layout->setSpacing(4);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    layout->addLayout(m_rowsLayout);
    m_placeholder->setText(TQLocalized::string(isPrerequisites ? QStringLiteral("No Predecessors")
                                                               : QStringLiteral("No Successors")));
    m_placeholder->setFixedHeight(kRowHeight);
    applyLabelLook(m_placeholder, false);
    // The placeholder stays in the layout and is shown or hidden as needed; rows are appended
    // after it.
    m_rowsLayout->addWidget(m_placeholder);
    layout->addWidget(m_comboBox);
    m_comboBox->lineEdit()->setPlaceholderText(TQLocalized::string(isPrerequisites ? QStringLiteral("Add Predecessor")
                                                                                   : QStringLiteral("Add Successor")));
    // candidates() runs when the box loads and not now, so the list fits the task selected at that
    // moment.
    m_comboBox->setLoader([this] {
        QList<TaskInspectorComboBox::Candidate> list;
        for (const TaskProtocolMTG *task : candidates())
            list.append({task->uniqueID(), task->title()});
        return list;
    });
    connect(m_comboBox, &TaskInspectorComboBox::candidateChosen, this, &TaskRelationTable::addRelationToTask);
}

// The rows are hidden at once but deleted later, because this can run from within a row's own
// signal, as when its delete button reloads the table.
void TaskRelationTable::clear()
{
    for (TaskRelationRow *row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    m_relationIDs.clear();
    m_placeholder->show();
    m_comboBox->forgetCandidates();
}

void TaskRelationTable::reload()
{
    const TaskProtocolMTG *task = m_inspector->selectedTask();
    QList<qint64> ids;
    if (task) {
        const QSet<qint64> own = m_isPrerequisites ? task->toMeRelations() : task->fromMeRelations();
        ids = QList<qint64>(own.cbegin(), own.cend());
        // A QSet has no fixed order; sorting keeps the rows in place from one reload to the next
        // and gives the comparison below a stable list.
        std::sort(ids.begin(), ids.end());
    }
    // With the same links the rows are refreshed in place, which keeps the focus and a title being
    // typed; building them anew would lose both.
    if (sameIdentifiers(ids, m_relationIDs) && m_rows.size() == ids.size()) {
        for (TaskRelationRow *row : std::as_const(m_rows))
            row->setCellValue();
        return;
    }
    clear();
    m_relationIDs = ids;
    for (qint64 relationID : ids) {
        auto *row = new TaskRelationRow(m_inspector, m_isPrerequisites, relationID, this);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
    m_placeholder->setVisible(ids.isEmpty());
}

QList<TaskProtocolMTG *> TaskRelationTable::candidates() const
{
    VLDocument *document = m_inspector->document();
    Project *project = CellSupport::projectOf(document);
    TaskProtocolMTG *shown = m_inspector->selectedTask();
    if (!project || !shown)
        return {};
    const qint64 shownID = shown->uniqueID();
    QList<TaskProtocolMTG *> all;
    all.reserve(qsizetype(project->allTasks().size()));
    for (const auto &entry : project->allTasks())
        all.append(entry.second.get());
    // This order also decides which of several fitting titles completedString finds first.
    const QList<TaskProtocolMTG *> ordered = project->tasksSortedByWBS(all);
    // What already reaches the task (or what it reaches) could only close a loop.
    QSet<qint64> excluded = m_isPrerequisites ? shown->allTasksFromMe() : shown->allTasksToMe();
    QList<TaskProtocolMTG *> result;
    for (TaskProtocolMTG *task : ordered) {
        const qint64 id = task->uniqueID();
        if (id == shownID)
            continue;
        // A group and a task inside it are not offered to each other, whichever of the two is the
        // one shown, so both directions are tested.
        if (shown->isGroup() && shown->isAncestorFor(id))
            continue;
        if (task->isGroup() && task->isAncestorFor(shownID))
            continue;
        if (excluded.contains(id))
            continue;
        bool linked = false;
        // In both tables owner is the task the link would lead to: the shown one for predecessors,
        // the candidate for successors. A pair joined by another type of link than finish-to-start
        // does not count as linked here.
        const TaskProtocolMTG *owner = m_isPrerequisites ? shown : task;
        const qint64 predecessor = m_isPrerequisites ? id : shownID;
        for (const Relation *relation : owner->relationsObjectsArray()) {
            if (relation && relation->from() == predecessor && relation->to() == (m_isPrerequisites ? shownID : id)
                && relation->typeOfRelation() == kFinishToStart) {
                linked = true;
                break;
            }
        }
        if (linked)
            continue;
        if (m_isPrerequisites ? Relation::checkLoopFrom(id, shownID, kFinishToStart, document)
                              : Relation::checkLoopFrom(shownID, id, kFinishToStart, document))
            continue;
        result.append(task);
    }
    return result;
}

void TaskRelationTable::addRelationToTask(qint64 taskID)
{
    VLDocument *document = m_inspector->document();
    Project *project = CellSupport::projectOf(document);
    const qint64 shownID = m_inspector->taskID();
    if (!project || shownID < 0)
        return;
    // With task 7 shown and 3 chosen, the predecessor table makes a link from 3 to 7 and the
    // successor table one from 7 to 3.
    const qint64 from = m_isPrerequisites ? taskID : shownID;
    const qint64 to = m_isPrerequisites ? shownID : taskID;
    m_comboBox->setEditText(QString());
    // A link the model refuses is told, and nothing is posted or recorded.
    const QString reason = Relation::refusalReasonFrom(from, to, kFinishToStart, document);
    // Creation is tried when no reason speaks against it, yet it may still give null; the general
    // message covers that case.
    Relation *relation = reason.isEmpty() ? Relation::createDefaultFrom(from, to, document) : nullptr;
    if (!relation) {
        const QString why = reason.isEmpty() ? TQLocalized::string(QStringLiteral("The tasks cannot be linked."))
                                             : reason;
        m_inspector->say(m_comboBox, TQLocalized::string(QStringLiteral("Not linked: %1")).arg(why));
        return;
    }
    post("ChangeRelation", relation->uniqueID(), document);
    post(m_isPrerequisites ? "TTPrerequisite" : "TTDependents", QVariant(), document);
    // The new link changes who can still be linked, so the old list is dropped, and the rows and
    // the critical path are then worked out with the link in place.
    m_comboBox->forgetCandidates();
    m_inspector->reloadRelationsData();
    project->calculatingCriticalPath(true);
}
