#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

class VLDocument;
class PrintSettingsHeaderSerializingFactory;
class PrintSettingsSerializingFactory;

// One item of a header or footer zone: {"type": "tags", "contents": <tag identifier>}.
using PrintHeaderItem = QVariantMap;

// One page header or footer: three zones, each printing the tag of its first item, or nothing.
// Holds values only: no checks, no notifications, no undo.
class PrintSettingsHeader
{
public:
    static inline const QString kNoneIdentifier = QStringLiteral("TQNoneHeaderIdentifier");
    static inline const QString kPrintTimeIdentifier = QStringLiteral("TQPrintTimeHeaderIdentifier");
    static inline const QString kProjectTitleIdentifier = QStringLiteral("TQProjectTitleHeaderIdentifier");
    static inline const QString kPageNumberIdentifier = QStringLiteral("TQPageNumberHeaderIdentifier");
    static inline const QString kLastEditTimeIdentifier = QStringLiteral("TQLastEditTimeHeaderIdentifier");
    static inline const QString kPathFileIdentifier = QStringLiteral("TQPathFileHeaderIdentifier");
    static inline const QString kPageCountIdentifier = QStringLiteral("TQPageCountHeaderIdentifier");

    // The document and three empty zones.
    static std::shared_ptr<PrintSettingsHeader> initWithDefault(VLDocument *document);
    // The document and copies of the record's three lists; list items that are not dictionaries
    // become empty items, which print nothing.
    static std::shared_ptr<PrintSettingsHeader> initWithFactoryObject(const PrintSettingsHeaderSerializingFactory &record,
                                                                      VLDocument *document);

    // A zone item showing the tag.
    static PrintHeaderItem tagItem(const QString &identifier);

    const QList<PrintHeaderItem> &lefts() const { return m_lefts; }
    void setLefts(const QList<PrintHeaderItem> &items) { m_lefts = items; }
    const QList<PrintHeaderItem> &centers() const { return m_centers; }
    void setCenters(const QList<PrintHeaderItem> &items) { m_centers = items; }
    const QList<PrintHeaderItem> &rights() const { return m_rights; }
    void setRights(const QList<PrintHeaderItem> &items) { m_rights = items; }
    VLDocument *document() const { return m_document; }
    void setDocument(VLDocument *document) { m_document = document; }

    // The localized title of a tag identifier; empty for the none identifier and unknown ones.
    static QString stringIdentifierFrom(const QString &identifier);
    // The identifier whose English or localized title is the text; the none identifier otherwise.
    static QString typeIdentifierFrom(const QString &title);

private:
    QList<PrintHeaderItem> m_lefts;
    QList<PrintHeaderItem> m_centers;
    QList<PrintHeaderItem> m_rights;
    VLDocument *m_document = nullptr;
};

// A document's print settings: scale, orientation, margins in points, header and footer.
// Holds values only: no checks, no notifications, no undo.
class PrintSettings
{
public:
    // Scale 1.0, portrait, margins 54 pt top and bottom and 36 pt left and right; the header shows the
    // project title on the left and the last edit time on the right, the footer the page number on
    // the right.
    static std::shared_ptr<PrintSettings> initWithDefault(VLDocument *document);
    // From a saved record; a missing header or footer record gives an empty one (not the defaults).
    static std::shared_ptr<PrintSettings> initWithFactoryObject(const PrintSettingsSerializingFactory &record,
                                                                VLDocument *document);

    double nsScalingFactor() const { return m_nsScalingFactor; }
    void setNsScalingFactor(double value) { m_nsScalingFactor = value; }
    qint64 nsOrientation() const { return m_nsOrientation; }
    void setNsOrientation(qint64 value) { m_nsOrientation = value; }
    double nsTopMargin() const { return m_nsTopMargin; }
    void setNsTopMargin(double value) { m_nsTopMargin = value; }
    double nsBottomMargin() const { return m_nsBottomMargin; }
    void setNsBottomMargin(double value) { m_nsBottomMargin = value; }
    double nsLeftMargin() const { return m_nsLeftMargin; }
    void setNsLeftMargin(double value) { m_nsLeftMargin = value; }
    double nsRightMargin() const { return m_nsRightMargin; }
    void setNsRightMargin(double value) { m_nsRightMargin = value; }
    const std::shared_ptr<PrintSettingsHeader> &header() const { return m_header; }
    void setHeader(std::shared_ptr<PrintSettingsHeader> header) { m_header = std::move(header); }
    const std::shared_ptr<PrintSettingsHeader> &footer() const { return m_footer; }
    void setFooter(std::shared_ptr<PrintSettingsHeader> footer) { m_footer = std::move(footer); }
    VLDocument *document() const { return m_document; }
    void setDocument(VLDocument *document) { m_document = document; }

private:
    double m_nsScalingFactor = 0.0;
    qint64 m_nsOrientation = 0;
    double m_nsTopMargin = 0.0;
    double m_nsBottomMargin = 0.0;
    double m_nsLeftMargin = 0.0;
    double m_nsRightMargin = 0.0;
    std::shared_ptr<PrintSettingsHeader> m_header;
    std::shared_ptr<PrintSettingsHeader> m_footer;
    VLDocument *m_document = nullptr;
};

// The archived record of a page header or footer: the three zone lists as stored.
class PrintSettingsHeaderSerializingFactory : public KeyedArchivable
{
public:
    static inline const QString kClassName = QStringLiteral("PrintSettingsHeaderSerializingFactory");

    static std::shared_ptr<PrintSettingsHeaderSerializingFactory> initWithPrintSettingsHeader(const PrintSettingsHeader &header,
                                                                                             VLDocument *document);
    std::shared_ptr<PrintSettingsHeader> deserializedPrintSettingsHeader() const;

    QString archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(KeyedUnarchiver &coder) override;

    // Each a list of zone-item dictionaries, or nothing.
    const ArchiveValue &lefts() const { return m_lefts; }
    void setLefts(const ArchiveValue &value) { m_lefts = value; }
    const ArchiveValue &centers() const { return m_centers; }
    void setCenters(const ArchiveValue &value) { m_centers = value; }
    const ArchiveValue &rights() const { return m_rights; }
    void setRights(const ArchiveValue &value) { m_rights = value; }
    VLDocument *document() const { return m_document; }
    void setDocument(VLDocument *document) { m_document = document; }

private:
    ArchiveValue m_lefts;
    ArchiveValue m_centers;
    ArchiveValue m_rights;
    VLDocument *m_document = nullptr; // not archived
};

// The archived record of the print settings: the six numbers as boxed and the two header records.
class PrintSettingsSerializingFactory : public KeyedArchivable
{
public:
    static inline const QString kClassName = QStringLiteral("PrintSettingsSerializingFactory");

    static std::shared_ptr<PrintSettingsSerializingFactory> initWithPrinterSettings(const PrintSettings &settings,
                                                                                   VLDocument *document);
    std::shared_ptr<PrintSettings> deserializedPrintSettings() const;

    QString archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(KeyedUnarchiver &coder) override;

    const ArchiveValue &nsScalingFactor() const { return m_nsScalingFactor; }
    void setNsScalingFactor(const ArchiveValue &value) { m_nsScalingFactor = value; }
    const ArchiveValue &nsOrientation() const { return m_nsOrientation; }
    void setNsOrientation(const ArchiveValue &value) { m_nsOrientation = value; }
    const ArchiveValue &nsTopMargin() const { return m_nsTopMargin; }
    void setNsTopMargin(const ArchiveValue &value) { m_nsTopMargin = value; }
    const ArchiveValue &nsBottomMargin() const { return m_nsBottomMargin; }
    void setNsBottomMargin(const ArchiveValue &value) { m_nsBottomMargin = value; }
    const ArchiveValue &nsLeftMargin() const { return m_nsLeftMargin; }
    void setNsLeftMargin(const ArchiveValue &value) { m_nsLeftMargin = value; }
    const ArchiveValue &nsRightMargin() const { return m_nsRightMargin; }
    void setNsRightMargin(const ArchiveValue &value) { m_nsRightMargin = value; }
    const std::shared_ptr<PrintSettingsHeaderSerializingFactory> &header() const { return m_header; }
    void setHeader(std::shared_ptr<PrintSettingsHeaderSerializingFactory> value) { m_header = std::move(value); }
    const std::shared_ptr<PrintSettingsHeaderSerializingFactory> &footer() const { return m_footer; }
    void setFooter(std::shared_ptr<PrintSettingsHeaderSerializingFactory> value) { m_footer = std::move(value); }
    VLDocument *document() const { return m_document; }
    void setDocument(VLDocument *document) { m_document = document; }

    // Registers both print record classes for reading.
    static void registerClasses(KeyedClassRegistry &registry);

private:
    ArchiveValue m_nsScalingFactor;
    ArchiveValue m_nsOrientation;
    ArchiveValue m_nsTopMargin;
    ArchiveValue m_nsBottomMargin;
    ArchiveValue m_nsLeftMargin;
    ArchiveValue m_nsRightMargin;
    std::shared_ptr<PrintSettingsHeaderSerializingFactory> m_header;
    std::shared_ptr<PrintSettingsHeaderSerializingFactory> m_footer;
    VLDocument *m_document = nullptr; // not archived
};
