/*
 * Turns one table of rows into a static function for each named font. A call such as
 * SFProTextLight12() passes its row's face and size to font(), which asks weight() for the weight
 * and returns a complete QFont by value. The class holds no state, so calls need no setup or
 * order, and a caller can change the font it got without touching later calls.
 */
#pragma once

#include <QFont>

// The named interface fonts: a face at a point size. The faces are drawn with the system sans-serif
// (DejaVu Sans on a bare machine) at the face's weight, so text measures the same everywhere.
// Nothing is cached: every call builds the font anew.
class AppFonts
{
public:
    // Faces differ only in the weight that weight() gives them, as font() sets the same family for
    // all. SFProTextRegular and HelveticaNeueRegular both map to QFont::Normal, so at equal size
    // they give equal fonts. A face added here needs its own case in weight(), or it ends up as
    // QFont::Normal.
    enum class Face { SFProTextLight, SFProTextRegular, SFProTextMedium, HelveticaNeueRegular };

    // The size is rounded to a whole pixel size of at least 1: 12.4 gives 12, and 0 gives 1.
    // Because a pixel size is set, the result's pointSize() reads -1; code that derives another
    // size from it must start from pixelSize().
    static QFont font(Face face, qreal pointSize);
    // A value outside the enumerators, such as one cast from an integer, gets QFont::Normal as
    // well.
    static QFont::Weight weight(Face face);

// Every named font: operation, face, point size. Two sizes do not follow their names:
// SFProTextLight20 is 19 pt and SFProTextRegular14 is 13 pt.
#define VELMORA_APP_FONTS(X)                                                                                 \
    X(SFProTextLight6, SFProTextLight, 6)                                                                    \
    X(SFProTextLight7, SFProTextLight, 7)                                                                    \
    X(SFProTextLight8, SFProTextLight, 8)                                                                    \
    X(SFProTextLight9, SFProTextLight, 9)                                                                    \
    X(SFProTextLight10, SFProTextLight, 10)                                                                  \
    X(SFProTextLight11, SFProTextLight, 11)                                                                  \
    X(SFProTextLight12, SFProTextLight, 12)                                                                  \
    X(SFProTextLight13, SFProTextLight, 13)                                                                  \
    X(SFProTextLight14, SFProTextLight, 14)                                                                  \
    X(SFProTextLight15, SFProTextLight, 15)                                                                  \
    X(SFProTextLight16, SFProTextLight, 16)                                                                  \
    X(SFProTextLight17, SFProTextLight, 17)                                                                  \
    X(SFProTextLight18, SFProTextLight, 18)                                                                  \
    X(SFProTextLight19, SFProTextLight, 19)                                                                  \
    X(SFProTextLight20, SFProTextLight, 19)                                                                  \
    X(SFProTextRegular10, SFProTextRegular, 10)                                                              \
    X(SFProTextRegular11, SFProTextRegular, 11)                                                              \
    X(SFProTextRegular12, SFProTextRegular, 12)                                                              \
    X(SFProTextRegular13, SFProTextRegular, 13)                                                              \
    X(SFProTextRegular14, SFProTextRegular, 13)                                                              \
    X(SFProTextRegular15, SFProTextRegular, 15)                                                              \
    X(SFProTextRegular16, SFProTextRegular, 16)                                                              \
    X(SFProTextRegular17, SFProTextRegular, 17)                                                              \
    X(SFProTextRegular18, SFProTextRegular, 18)                                                              \
    X(SFProTextRegular19, SFProTextRegular, 19)                                                              \
    X(SFProTextRegular20, SFProTextRegular, 20)                                                              \
    X(SFProTextRegular21, SFProTextRegular, 21)                                                              \
    X(SFProTextRegular22, SFProTextRegular, 22)                                                              \
    X(SFProTextMedium10, SFProTextMedium, 10)                                                                \
    X(SFProTextMedium11, SFProTextMedium, 11)                                                                \
    X(SFProTextMedium12, SFProTextMedium, 12)                                                                \
    X(SFProTextMedium13, SFProTextMedium, 13)                                                                \
    X(SFProTextMedium14, SFProTextMedium, 14)                                                                \
    X(SFProTextMedium15, SFProTextMedium, 15)                                                                \
    X(SFProTextMedium16, SFProTextMedium, 16)                                                                \
    X(SFProTextMedium17, SFProTextMedium, 17)                                                                \
    X(SFProTextMedium18, SFProTextMedium, 18)                                                                \
    X(HelveticaNeueRegular12, HelveticaNeueRegular, 12)

// The row X(SFProTextLight20, SFProTextLight, 19) becomes static QFont SFProTextLight20() { return
// font(Face::SFProTextLight, 19); }. The first entry serves only as the function's name, so the
// number in it has no effect on the size. Two rows with the same first entry would not compile.
#define VELMORA_APP_FONT_OPERATION(operation, face, pointSize)                                             \
    static QFont operation() { return font(Face::face, pointSize); }
    // Rows expand to whole function bodies, so no semicolon follows. VELMORA_APP_FONTS stays
    // defined after the class, so other code can run the same rows through its own macro.
    VELMORA_APP_FONTS(VELMORA_APP_FONT_OPERATION)
#undef VELMORA_APP_FONT_OPERATION
};
