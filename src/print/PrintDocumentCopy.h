#pragma once

#include <memory>

class VLDocument;

// Printing and export draw an off-screen copy of a document, so that the person's window, zoom,
// selection and appearance are left alone: settings and project rebuilt from their records, with the
// title and task filter of the original. The copy has no window and no views until a print view
// builds them; its print settings are objects of its own.
std::unique_ptr<VLDocument> copyDocumentForPrinting(VLDocument &source);
