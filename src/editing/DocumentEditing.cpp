// The document's share of the editing layer: its organizer and its undo keeper.

#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "model/PlanYears.h"
#include "model/Project.h"

#include <QTimer>

struct VLDocument::EditingParts
{
    // The keeper goes first: it stops listening before the organizer it reaches leaves.
    std::unique_ptr<ProjectOrganizer> organizer;
    std::unique_ptr<UndoRedoManager> undoManager;
};

void VLDocument::EditingPartsDeleter::operator()(EditingParts *parts) const
{
    if (!parts)
        return;
    parts->undoManager.reset();
    parts->organizer.reset();
    delete parts;
}

ProjectOrganizer *VLDocument::editingOrganizer()
{
    if (!m_editing)
        m_editing.reset(new EditingParts);
    if (!m_editing->organizer) {
        m_editing->organizer = std::make_unique<ProjectOrganizer>();
        m_editing->organizer->setDocument(this);
        if (!m_projectOrganizer)
            m_projectOrganizer = m_editing->organizer.get();
    }
    return m_editing->organizer.get();
}

UndoRedoManager *VLDocument::undoManager()
{
    if (!m_editing)
        m_editing.reset(new EditingParts);
    if (!m_editing->undoManager) {
        const QString title = m_project ? m_project->title() : QString();
        m_editing->undoManager = std::make_unique<UndoRedoManager>(title, this);
    }
    return m_editing->undoManager.get();
}

UndoRedoManager *VLDocument::existingUndoManager() const
{
    return m_editing ? m_editing->undoManager.get() : nullptr;
}

SharedRecordMemo *VLDocument::undoRecordMemo() const
{
    const UndoRedoManager *undo = existingUndoManager();
    return undo ? undo->recordMemo() : nullptr;
}

void VLDocument::editAsOneUndoStep(const std::function<bool()> &edit)
{
    UndoStep step(this);
    step.commit(edit());
}

// A change in several steps or a bulk change under way holds the autosave off, as does the window.
bool VLDocument::autosaveIsPostponed() const
{
    if (const UndoRedoManager *undo = existingUndoManager(); undo && (undo->hasBuffer() || undo->lock()))
        return true;
    return m_autosavePostponer && m_autosavePostponer();
}

std::unique_ptr<ProjectSettings> VLDocument::exchangeProjectSettings(std::unique_ptr<ProjectSettings> settings)
{
    std::unique_ptr<ProjectSettings> previous = std::move(m_ownedSettings);
    m_ownedSettings = std::move(settings);
    m_settings = m_ownedSettings.get();
    return previous;
}

bool VLDocument::keepPlanWithinYears()
{
    if (!m_project)
        return true;
    const QString outside = PlanYears::datesOutsideYears(*m_project);
    if (outside.isEmpty())
        return true;
    UndoRedoManager *undo = existingUndoManager();
    // A change in several steps or a bulk change is checked once it ended.
    if (undo && (undo->lock() || undo->hasBuffer())) {
        if (m_yearsCheck)
            m_yearsCheck->start();
        return false;
    }
    bool takenBack = false;
    if (undo && !undo->undoArr().empty()) {
        undo->undo();
        // Not to be redone: it leads where no package can follow.
        undo->dropLastRedo();
        takenBack = PlanYears::datesOutsideYears(*m_project).isEmpty();
    }
    if (m_windowController)
        m_windowController->editRefused(outside, takenBack);
    return takenBack;
}
