// The document written out as a Microsoft Project XML file: the exchange layer, above the document, does it.

#include "document/VLDocument.h"

#include "msxml/MSPConversion.h"
#include "platform/Date.h"

bool VLDocument::exportToMicrosoftProjectXML(const QString &path, QString *error)
{
    // Only reads the document: an export is no edit and leaves the change count alone.
    return mspconvert::exportToFile(this, path, Date::now(), error);
}
