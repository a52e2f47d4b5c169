#pragma once

#include <QList>
#include <QString>

#include "appearance/VLColor.h"

// The shared palette of the interface.
//
// Named colours come from the colour catalogue (AppColorCatalogue.cpp), each entry with a light and a
// dark variant; the palette always follows the newest catalogue generation (entries named with "_11"
// and the exceptions kept in the catalogue). Nothing is cached: every call resolves against the
// current appearance, so a change of appearance shows at the next drawing pass without notification.
//
// The eight task bar colours and their border and completion partners are fixed values in single
// precision; a task colour read back from a record compares exactly against them.
class AppColors
{
public:
    enum class Appearance { Light, Dark };

    // Dark when the application palette's window colour is dark (lightness under one half).
    static Appearance currentAppearance();
    static bool isDarkAppearance() { return currentAppearance() == Appearance::Dark; }

    // The colour of a palette operation by its name ("BaseViewColor", "PrefixLabelColor",
    // "ConnectArrowColorAqua", ...). An unknown name gives an absent colour.
    static VLColor color(const QString &name);
    static VLColor color(const QString &name, Appearance appearance);
    // The catalogue entry a named colour resolves to ("TaskLabelFontColor_11" for "PrefixLabelColor");
    // empty for the fixed platform colours and for unknown names.
    static QString catalogueEntryName(const QString &name);
    // A catalogue entry by its own name; absent when there is none.
    static VLColor catalogueColor(const QString &entryName, Appearance appearance);

    // Named colours the model takes.
    static VLColor TaskLabelFontColor() { return color(QStringLiteral("TaskLabelFontColor")); }
    static VLColor GroupLabelFontColor() { return color(QStringLiteral("GroupLabelFontColor")); }
    static VLColor TaskLabelNotEnabledFontColor() { return color(QStringLiteral("TaskLabelNotEnabledFontColor")); }
    static VLColor GroupLabelNotEnabledFontColor() { return color(QStringLiteral("GroupLabelNotEnabledFontColor")); }
    static VLColor NormalResourceColor() { return color(QStringLiteral("NormalResourceColor")); }
    static VLColor LoadedResourceColor() { return color(QStringLiteral("LoadedResourceColor")); }
    static VLColor CriticalPathColor() { return color(QStringLiteral("CriticalPathColor")); }

    // Fixed platform colours: the same in both appearances.
    static VLColor ConnectArrowColorAqua() { return VLColor(0.0f, 0.0f, 0.0f); }
    static VLColor ConnectArrowColorDark() { return VLColor(1.0f, 1.0f, 1.0f); }
    static VLColor firstAppColor() { return VLColor(1.0f, 0.5f, 0.0f); }
    static VLColor secondAppColor() { return VLColor(0.0f, 0.0f, 1.0f); }

    // Task bar colours, eight in each list, index 0 the default.
    static QList<VLColor> defaultTaskColors();
    static QList<VLColor> defaultTaskBorderColors();
    static QList<VLColor> defaultTaskCompleteColors();
    static VLColor defaultTaskColor();
    static VLColor defaultTaskBorderColor();
    static VLColor defaultTaskCompleteColor();
    static VLColor defaultResourceColor();

    // The partner of a bar colour: a palette bar colour answers its own partner, any other colour is
    // blended with black (0.2 for the border, 0.15 for the completed part). Absent stays absent.
    static VLColor borderColorFrom(const VLColor &color);
    static VLColor completeColorFrom(const VLColor &color);

    // Exact comparison: both absent is true, one absent false, otherwise the same space and the same
    // four components, alpha included.
    static bool isColorEqualToColor(const VLColor &a, const VLColor &b) { return a == b; }
};
