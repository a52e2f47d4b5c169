#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "appearance/VLColor.h"

#include <memory>

// The archived record of a colour: four single-precision components, stored without a colour space
// and read back as an RGB colour.
class Color : public KeyedArchivable
{
public:
    static inline const QString kClassName = QStringLiteral("Color");

    // Nothing for an absent colour.
    static std::shared_ptr<Color> initFromNSColor(const VLColor &color);
    // An RGB colour of the four fields (a field that holds nothing gives 0).
    VLColor color() const;
    // The colour of a record, or no colour when there is no record.
    static VLColor colorFrom(const std::shared_ptr<Color> &record) { return record ? record->color() : VLColor(); }

    QString archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(KeyedUnarchiver &coder) override;

    const ArchiveValue &red() const { return m_red; }
    void setRed(const ArchiveValue &value) { m_red = value; }
    const ArchiveValue &green() const { return m_green; }
    void setGreen(const ArchiveValue &value) { m_green = value; }
    const ArchiveValue &blue() const { return m_blue; }
    void setBlue(const ArchiveValue &value) { m_blue = value; }
    const ArchiveValue &alpha() const { return m_alpha; }
    void setAlpha(const ArchiveValue &value) { m_alpha = value; }

private:
    ArchiveValue m_red;
    ArchiveValue m_green;
    ArchiveValue m_blue;
    ArchiveValue m_alpha;
};
