#pragma once

#include <QString>

class VLDocument;

// Showing a stored baseline under the bars. Every place that picks a baseline to show goes through
// here, so a baseline that cannot be read never replaces the one shown.
namespace BaselineDisplay {

// Reads the baseline `name` from the package and shows it. False, with the reason, when it is missing
// or damaged; the baseline shown before stays.
bool showBaseline(VLDocument *document, const QString &name, QString *error = nullptr);

// Hides the shown baseline; false when none was shown.
bool hideBaseline(VLDocument *document);

} // namespace BaselineDisplay
