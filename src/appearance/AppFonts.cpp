#include "appearance/AppFonts.h"

QFont::Weight AppFonts::weight(Face face)
{
    switch (face) {
    case Face::SFProTextLight:
        return QFont::Light;
    case Face::SFProTextRegular:
    case Face::HelveticaNeueRegular:
        return QFont::Normal;
    case Face::SFProTextMedium:
        return QFont::Medium;
    }
    return QFont::Normal;
}

QFont AppFonts::font(Face face, qreal pointSize)
{
    // The fontconfig alias picks whatever sans-serif the machine has.
    QFont result(QStringLiteral("sans-serif"));
    result.setStyleHint(QFont::SansSerif);
    result.setWeight(weight(face));
    // The layout counts points as pixels (34-point header, 30-point rows), so text does too: a point
    // size would grow by the screen's 96/72 and overflow every control.
    result.setPixelSize(qMax(1, qRound(pointSize)));
    // Letters one by one, no "fi" or "ffl" drawn as one sign: a PDF of the plan then holds each name
    // as its letters, where a search finds it. A spacing set, even the normal 100 %, is what turns
    // the shaper's optional ligatures off; the letters keep their widths, and the joins a script
    // needs (Arabic's) stay.
    result.setLetterSpacing(QFont::PercentageSpacing, 100.0);
    return result;
}
