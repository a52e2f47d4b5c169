#pragma once

#include <functional>
#include <memory>

class VLDocument;

// Printing and export draw an off-screen copy of a document, so that the person's window, zoom,
// selection and appearance are left alone: settings and project rebuilt from their records, with the
// title and task filter of the original. The copy has no window and no views until a print view
// builds them; its print settings are objects of its own. A large plan takes a while to copy: `step`,
// when given, is called kCopySteps times between the copy's pieces and may let the application handle
// its events; false stops the copy there and answers null. The records are all taken before the first
// step, so the copy is the plan as it was when called, whatever changes meanwhile.
constexpr int kCopySteps = 9;
// Without `loads`, the people's loads are worked out from the copy's items when first asked for
// rather than taken from the document, which leaves its own unworked where nobody asked for them yet.
std::unique_ptr<VLDocument> copyDocumentForPrinting(VLDocument &source, const std::function<bool()> &step = {},
                                                    bool loads = true);

// The copy a problem report attaches: the plan's shape, identifiers, dates, relations and amounts
// kept, everything personal replaced. Tasks and resources are titled "Task 7", "Resource 2"; every
// character of task, resource and project notes but the blanks becomes "x"; resources lose their
// e-mail addresses, postal addresses and phone numbers; attachment lists and the baseline go. Both
// records are archived into the copy's own package, ready to be saved.
std::unique_ptr<VLDocument> reportsDocument(VLDocument &source);
