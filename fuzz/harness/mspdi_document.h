#pragma once

#include "msxml/MSPElement.h"
#include "msxml/MSPProject.h"

#include <QByteArrayView>
#include <QString>

namespace fuzzharness {

// A Microsoft Project XML file read into the element tree. What was read must write out as text
// that reads back to the same tree (compared through its text), or the import would hand on
// something the export cannot keep.
inline QString mspdi_document(QByteArrayView data)
{
    QString error;
    const auto project = MSPMapping::readDocument<MSPProject>(data.toByteArray(), &error);
    if (!project)
        return error.isEmpty() ? QStringLiteral("a refused document without a message") : QString();
    project->nodeName = QStringLiteral("Project");
    const QByteArray written = MSPMapping::write(*project);
    if (written.isEmpty())
        return QStringLiteral("a document that was read cannot be written");
    const auto again = MSPMapping::readDocument<MSPProject>(written, &error);
    if (!again)
        return QStringLiteral("the written document does not read back: ") + error;
    again->nodeName = QStringLiteral("Project");
    if (MSPMapping::write(*again) != written)
        return QStringLiteral("the written document reads back different");
    return {};
}

} // namespace fuzzharness
