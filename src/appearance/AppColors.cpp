/*
 * Answers colour requests by name and derives the colours of task bars. A name goes through a hash
 * index to a row of the catalogue, and the current appearance picks that row's light or dark
 * value; names not found there are tried among the fixed colours, and the rest give a default
 * VLColor. The appearance comes from the application palette unless a ScopedAppearance forces it.
 * Task colours come from their own table, the same in both appearances.
 */
#include "appearance/AppColors.h"
#include "appearance/ForcedAppearance.h"

#include <QGuiApplication>
#include <QHash>
#include <QPalette>

#include "appearance/AppColorCatalogue.h"

namespace {

const QLatin1String kNewestSuffix("_11");

// Operations whose catalogue entry is not their own name.
struct CatalogueAlias
{
    const char *operation;
    const char *entry;
};
constexpr CatalogueAlias kAliases[] = {
    // A bar label's prefix is drawn like the label itself.
    {"PrefixLabelColor", "TaskLabelFontColor_11"},
};

struct FixedColor
{
    const char *operation;
    VLColor (*make)();
};
constexpr FixedColor kFixedColors[] = {
    {"ConnectArrowColorAqua", &AppColors::ConnectArrowColorAqua},
    {"ConnectArrowColorDark", &AppColors::ConnectArrowColorDark},
    {"firstAppColor", &AppColors::firstAppColor},
    {"secondAppColor", &AppColors::secondAppColor},
};

struct CatalogueIndex
{
    QHash<QString, qsizetype> byEntry;
    QHash<QString, qsizetype> byOperation;
    QHash<QString, qsizetype> fixedByOperation;
};

// The operation of an entry is its name without the generation suffix.
const CatalogueIndex &catalogueIndex()
{
    // Built at the first call and shared from then on; C++ runs the initialiser of a local static
    // once, even with several threads.
    static const CatalogueIndex index = [] {
        CatalogueIndex built;
        const auto catalogue = appColorCatalogue();
        for (qsizetype i = 0; i < qsizetype(catalogue.size()); ++i) {
            const QString entry = QString::fromLatin1(catalogue[i].name);
            built.byEntry.insert(entry, i);
            // GanttFillColor_11 becomes GanttFillColor, while ToolBarSeparator has no suffix and
            // stays whole.
            built.byOperation.insert(entry.endsWith(kNewestSuffix) ? entry.chopped(kNewestSuffix.size()) : entry, i);
        }
        // The aliases need byEntry filled, so they come after the loop. One with an unknown target
        // stores -1, which color() treats like a missing name.
        for (const CatalogueAlias &alias : kAliases)
            built.byOperation.insert(QString::fromLatin1(alias.operation),
                                     built.byEntry.value(QString::fromLatin1(alias.entry), -1));
        for (qsizetype i = 0; i < qsizetype(std::size(kFixedColors)); ++i)
            built.fixedByOperation.insert(QString::fromLatin1(kFixedColors[i].operation), i);
        return built;
    }();
    return index;
}

VLColor variant(const AppColorCatalogueEntry &entry, AppColors::Appearance appearance)
{
    return appearance == AppColors::Appearance::Dark ? entry.dark : entry.light;
}

struct TaskColorRow
{
    VLColor bar;
    VLColor partner; // the border and the completed part share it
};
constexpr TaskColorRow kTaskColors[] = {
    {VLColor::fromRgb255(91, 175, 238), VLColor::fromRgb255(41, 144, 217)},
    {VLColor::fromRgb255(84, 137, 220), VLColor::fromRgb255(26, 100, 197)},
    {VLColor::fromRgb255(150, 122, 220), VLColor::fromRgb255(118, 98, 185)},
    {VLColor::fromRgb255(140, 193, 82), VLColor::fromRgb255(98, 151, 36)},
    {VLColor::fromRgb255(246, 187, 66), VLColor::fromRgb255(231, 160, 19)},
    {VLColor::fromRgb255(218, 68, 83), VLColor::fromRgb255(196, 31, 48)},
    {VLColor::fromRgb255(215, 112, 173), VLColor::fromRgb255(177, 76, 137)},
    {VLColor::fromRgb255(170, 178, 189), VLColor::fromRgb255(131, 137, 146)},
};

constexpr double kBorderBlackFraction = 0.2;
constexpr double kCompleteBlackFraction = 0.15;

VLColor partnerOf(const VLColor &color, double blackFraction)
{
    for (const TaskColorRow &row : kTaskColors) {
        if (AppColors::isColorEqualToColor(color, row.bar))
            return row.partner;
    }
    return color.blendedWithFraction(blackFraction, VLColor(0.0f, 0.0f, 0.0f, 1.0f));
}

} // namespace

namespace {
// -1 follows the palette; otherwise the forced appearance.
int g_forcedAppearance = -1;
} // namespace

// The old value is saved before the body overwrites it, so nested scopes unwind correctly if they
// end in reverse order. The state is shared by the whole process.
ScopedAppearance::ScopedAppearance(AppColors::Appearance appearance) : m_previous(g_forcedAppearance)
{
    g_forcedAppearance = int(appearance);
}

ScopedAppearance::~ScopedAppearance()
{
    g_forcedAppearance = m_previous;
}

AppColors::Appearance AppColors::currentAppearance()
{
    if (g_forcedAppearance >= 0)
        return Appearance(g_forcedAppearance);
    // Without a GUI application there is no palette to follow.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return Appearance::Light;
    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
    // A dark window background means the dark look: lightness 0.2 gives Dark, while exactly 0.5
    // gives Light.
    return window.lightnessF() < 0.5 ? Appearance::Dark : Appearance::Light;
}

VLColor AppColors::color(const QString &name)
{
    return color(name, currentAppearance());
}

VLColor AppColors::color(const QString &name, Appearance appearance)
{
    const CatalogueIndex &index = catalogueIndex();
    // The default must be -1, because 0 is the valid first row.
    const qsizetype entry = index.byOperation.value(name, -1);
    if (entry >= 0)
        return variant(appColorCatalogue()[entry], appearance);
    const qsizetype fixed = index.fixedByOperation.value(name, -1);
    if (fixed >= 0)
        return kFixedColors[fixed].make();
    return {};
}

// An alias yields its target, so PrefixLabelColor gives TaskLabelFontColor_11. Fixed colours have
// no entry and give a null string, like unknown names.
QString AppColors::catalogueEntryName(const QString &name)
{
    const qsizetype entry = catalogueIndex().byOperation.value(name, -1);
    return entry >= 0 ? QString::fromLatin1(appColorCatalogue()[entry].name) : QString();
}

// Takes the full entry name with its suffix, and looks at neither aliases nor fixed colours.
VLColor AppColors::catalogueColor(const QString &entryName, Appearance appearance)
{
    const qsizetype entry = catalogueIndex().byEntry.value(entryName, -1);
    return entry >= 0 ? variant(appColorCatalogue()[entry], appearance) : VLColor();
}

QList<VLColor> AppColors::defaultTaskColors()
{
    QList<VLColor> colors;
    colors.reserve(qsizetype(std::size(kTaskColors)));
    for (const TaskColorRow &row : kTaskColors)
        colors.append(row.bar);
    return colors;
}

// Same order as defaultTaskColors(), so one index picks a bar and its border from the two lists.
QList<VLColor> AppColors::defaultTaskBorderColors()
{
    QList<VLColor> colors;
    colors.reserve(qsizetype(std::size(kTaskColors)));
    for (const TaskColorRow &row : kTaskColors)
        colors.append(row.partner);
    return colors;
}

QList<VLColor> AppColors::defaultTaskCompleteColors()
{
    return defaultTaskBorderColors();
}

VLColor AppColors::defaultTaskColor()
{
    return kTaskColors[0].bar;
}

VLColor AppColors::defaultTaskBorderColor()
{
    return kTaskColors[0].partner;
}

VLColor AppColors::defaultTaskCompleteColor()
{
    return kTaskColors[0].partner;
}

VLColor AppColors::defaultResourceColor()
{
    return defaultTaskColor();
}

VLColor AppColors::borderColorFrom(const VLColor &color)
{
    return partnerOf(color, kBorderBlackFraction);
}

VLColor AppColors::completeColorFrom(const VLColor &color)
{
    return partnerOf(color, kCompleteBlackFraction);
}
