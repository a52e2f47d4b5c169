/*
 * Checks the weight, pixel size and style hint of the fonts that AppFonts returns, which of its
 * functions give equal fonts, and that the system resolves them to one proportional family.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include "appearance/AppFonts.h"

TEST(AppFonts, FacesAndSizesIncludingTheOddOnes) // sizes in layout points, drawn as pixels
{
    struct Case
    {
        const char *name;
        // A plain function pointer, so each case calls its function afresh inside the loop.
        QFont (*font)();
        QFont::Weight weight;
        qreal pointSize;
    };
    // The number in a name is not always the size: SFProTextLight20 gives 19 and
    // SFProTextRegular14 gives 13.
    const Case cases[] = {
        {"SFProTextLight13", &AppFonts::SFProTextLight13, QFont::Light, 13},
        {"SFProTextLight6", &AppFonts::SFProTextLight6, QFont::Light, 6},
        {"SFProTextLight19", &AppFonts::SFProTextLight19, QFont::Light, 19},
        {"SFProTextLight20", &AppFonts::SFProTextLight20, QFont::Light, 19},
        {"SFProTextRegular13", &AppFonts::SFProTextRegular13, QFont::Normal, 13},
        {"SFProTextRegular14", &AppFonts::SFProTextRegular14, QFont::Normal, 13},
        {"SFProTextRegular15", &AppFonts::SFProTextRegular15, QFont::Normal, 15},
        {"SFProTextRegular22", &AppFonts::SFProTextRegular22, QFont::Normal, 22},
        {"SFProTextMedium10", &AppFonts::SFProTextMedium10, QFont::Medium, 10},
        {"SFProTextMedium18", &AppFonts::SFProTextMedium18, QFont::Medium, 18},
        {"HelveticaNeueRegular12", &AppFonts::HelveticaNeueRegular12, QFont::Normal, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QFont font = c.font();
        EXPECT_EQ(font.weight(), c.weight);
        // QFont reports a pixel size of -1 when it was set in points, so this also proves that the
        // size was set in pixels.
        EXPECT_EQ(font.pixelSize(), qRound(c.pointSize));
        EXPECT_EQ(font.styleHint(), QFont::SansSerif);
        EXPECT_FALSE(font.italic());
    }
}

TEST(AppFonts, SameOperationGivesEqualFontsAndRegular14IsRegular13)
{
    EXPECT_EQ(AppFonts::SFProTextLight13(), AppFonts::SFProTextLight13());
    EXPECT_EQ(AppFonts::SFProTextRegular14(), AppFonts::SFProTextRegular13());
    EXPECT_EQ(AppFonts::SFProTextLight20(), AppFonts::SFProTextLight19());
    EXPECT_NE(AppFonts::SFProTextLight13(), AppFonts::SFProTextRegular13());
}

TEST(AppFonts, ResolvesToAnInstalledSansSerif)
{
    // QFontInfo describes the font the system actually picked, which varies by machine, so the
    // family is compared with another face instead of a fixed name.
    const QFontInfo info(AppFonts::SFProTextLight13());
    EXPECT_FALSE(info.family().isEmpty());
    EXPECT_EQ(info.family(), QFontInfo(AppFonts::SFProTextMedium12()).family());
    EXPECT_FALSE(info.fixedPitch());
}
