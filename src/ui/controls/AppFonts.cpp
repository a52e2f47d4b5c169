/*
 * Turns a face into a QFont; the face decides only the weight, since every face gets the same
 * sans-serif family.
 */
#include "ui/controls/AppFonts.h"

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
    // Fractional sizes are kept, but Qt needs a value above zero.
    result.setPointSizeF(pointSize);
    return result;
}
