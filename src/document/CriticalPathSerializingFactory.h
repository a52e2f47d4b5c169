#pragma once

#include "document/ColorSerializingFactory.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "model/CriticalPaths.h"

#include <memory>

class VLDocument;

// The archived record of the critical-path settings: the highlight colour, the slack limit as the
// settings hold it, and whether the path is shown.
class CriticalPathsSerializingFactory : public KeyedArchivable
{
public:
    static inline const QString kClassName = QStringLiteral("CriticalPathsSerializingFactory");

    static std::shared_ptr<CriticalPathsSerializingFactory> initWithAnyCriticalPaths(const CriticalPaths &paths,
                                                                                     VLDocument *document);
    // New settings on this record's document.
    std::shared_ptr<CriticalPaths> deserializedAnyCriticalPaths() const;
    // What the rebuild takes; a missing slack limit is 0, a missing flag off, a missing colour none.
    CriticalPathsRecordValues recordValues() const;

    QString archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(KeyedUnarchiver &coder) override;

    VLDocument *document() const { return m_document; }
    void setDocument(VLDocument *document) { m_document = document; }

    const std::shared_ptr<Color> &color() const { return m_color; }
    void setColor(std::shared_ptr<Color> value) { m_color = std::move(value); }
    const ArchiveValue &slackLimit() const { return m_slackLimit; }
    void setSlackLimit(const ArchiveValue &value) { m_slackLimit = value; }
    const ArchiveValue &enabled() const { return m_enabled; }
    void setEnabled(const ArchiveValue &value) { m_enabled = value; }

private:
    std::shared_ptr<Color> m_color;
    ArchiveValue m_slackLimit;
    ArchiveValue m_enabled;
    VLDocument *m_document = nullptr; // not archived
};
