#pragma once

#include "model/PrintSettings.h"

#include <QList>

#include <array>
#include <optional>

class VLDocument;

// The panes of the print dialog write each change into the print settings of the printed copy, then
// into those of the document on screen, so that the preview, the print and the next save use it.
namespace printpanes {
// Marks the document edited when a value it keeps was changed.
void markEdited(VLDocument *document);
PrintSettings *printSettings(VLDocument *document);

// What the panes of one print wrote through to the document on screen. The document counts as edited
// while the settings the panes set (scale, margins, header and footer zones) differ from those it had
// when the print began, so that a setting kept is saved with it and asked about on closing; set back
// as they were, or put back by a cancelled dialog, they leave the document as it was.
class SettingsEdits
{
public:
    explicit SettingsEdits(VLDocument *document);
    VLDocument *document() const { return m_document; }
    // After a pane wrote into the document's print settings.
    void follow();
    // The dialog was cancelled: the settings as they were when the print began.
    void putBack();

    struct Values
    {
        double scale = 1.0;
        std::array<double, 4> margins = {0.0, 0.0, 0.0, 0.0};
        std::array<QList<PrintHeaderItem>, 6> zones;
        bool operator==(const Values &) const = default;
    };
    static Values valuesOf(const PrintSettings &settings);
    static void setValues(PrintSettings &settings, const Values &values);

private:
    VLDocument *m_document = nullptr;
    Values m_began;
    // The document's content before and after the mark this print gave it.
    struct EditMark
    {
        quint64 before = 0;
        quint64 after = 0;
    };
    std::optional<EditMark> m_mark;
};
} // namespace printpanes
