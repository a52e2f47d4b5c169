/*
 * Keeps the edited state of the on-screen document in step with the print settings the panes write
 * into it. The constructor takes a snapshot of scale, margins and zones. After each write,
 * follow() compares the present values with it and marks the document edited, or withdraws its own
 * mark once they agree again. putBack() restores the snapshot and ends in follow(), so a cancel
 * settles the mark the same way.
 */
#include "print/PrintSettingsEdits.h"

#include "document/VLDocument.h"
#include "model/ProjectSettings.h"

namespace printpanes {

void markEdited(VLDocument *document)
{
    if (document)
        document->updateChangeCount(VLDocument::kChangeDone);
}

PrintSettings *printSettings(VLDocument *document)
{
    if (!document || !document->projectSettings())
        return nullptr;
    return document->projectSettings()->printSettings().get();
}

SettingsEdits::SettingsEdits(VLDocument *document) : m_document(document)
{
    // Without settings the snapshot keeps the defaults of Values.
    if (const PrintSettings *settings = printSettings(document))
        m_began = valuesOf(*settings);
}

SettingsEdits::Values SettingsEdits::valuesOf(const PrintSettings &settings)
{
    Values values;
    values.scale = settings.nsScalingFactor();
    values.margins = {settings.nsTopMargin(), settings.nsBottomMargin(), settings.nsLeftMargin(),
                      settings.nsRightMargin()};
    const PrintSettingsHeader *bands[] = {settings.header().get(), settings.footer().get()};
    // Three zones a band, header first: the footer's centers land at 1 * 3 + 1 = 4. A missing band
    // leaves its three lists empty.
    for (size_t band = 0; band < 2; ++band) {
        if (!bands[band])
            continue;
        values.zones[band * 3] = bands[band]->lefts();
        values.zones[band * 3 + 1] = bands[band]->centers();
        values.zones[band * 3 + 2] = bands[band]->rights();
    }
    return values;
}

void SettingsEdits::setValues(PrintSettings &settings, const Values &values)
{
    settings.setNsScalingFactor(values.scale);
    settings.setNsTopMargin(values.margins[0]);
    settings.setNsBottomMargin(values.margins[1]);
    settings.setNsLeftMargin(values.margins[2]);
    settings.setNsRightMargin(values.margins[3]);
    PrintSettingsHeader *bands[] = {settings.header().get(), settings.footer().get()};
    for (size_t band = 0; band < 2; ++band) {
        if (!bands[band])
            continue;
        bands[band]->setLefts(values.zones[band * 3]);
        bands[band]->setCenters(values.zones[band * 3 + 1]);
        bands[band]->setRights(values.zones[band * 3 + 2]);
    }
}

void SettingsEdits::follow()
{
    const PrintSettings *settings = printSettings(m_document);
    if (!settings)
        return;
    // Doubles are compared exactly, so a margin that returns only nearly to its old value still
    // counts as changed.
    const bool changed = valuesOf(*settings) != m_began;
    // A document saved meanwhile holds the change: the next one marks it edited again.
    if (changed && !m_document->isDocumentEdited()) {
        // Read before marking, as follow() later hands this state back to contentRestored(). A
        // document already edited gets no mark here, so returning to the snapshot leaves that
        // earlier edit standing.
        const quint64 before = m_document->contentState();
        markEdited(m_document);
        m_mark = EditMark{before, m_document->contentState()};
    } else if (!changed && m_mark) {
        // Back where the print began, with nothing else changed since: the plan is as it was.
        if (m_document->contentState() == m_mark->after)
            m_document->contentRestored(VLDocument::kChangeUndone, m_mark->before);
        // Dropped even when the content state has moved on: the newer edits then keep the document
        // edited.
        m_mark.reset();
    }
}

void SettingsEdits::putBack()
{
    PrintSettings *settings = printSettings(m_document);
    if (!settings || valuesOf(*settings) == m_began)
        return;
    setValues(*settings, m_began);
    follow();
}

} // namespace printpanes
