#include "Gallery.h"

#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

// The gallery's own check: an empty picture is caught, a real one is written for both appearances.
TEST(Gallery, FlatImageHasNoContent)
{
    QImage flat(8, 8, QImage::Format_ARGB32);
    flat.fill(Qt::white);
    EXPECT_FALSE(gallery::hasContent(flat));
    EXPECT_FALSE(gallery::hasContent(QImage()));
    flat.setPixel(3, 3, qRgb(0, 0, 0));
    EXPECT_TRUE(gallery::hasContent(flat));
}

TEST(Gallery, WritesBothAppearances)
{
    gallery::shoot(QStringLiteral("gallery-selftest"), [] { return new QLabel(QStringLiteral("Velmora")); });
    EXPECT_TRUE(QFileInfo::exists(gallery::outputPath(QStringLiteral("gallery-selftest"), gallery::Appearance::Light)));
    EXPECT_TRUE(QFileInfo::exists(gallery::outputPath(QStringLiteral("gallery-selftest"), gallery::Appearance::Dark)));
}
