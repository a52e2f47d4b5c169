/*
 * Pins down the colour values that AppColors hands out and the way two VLColor values compare.
 * Some tests cover the task bar palette and the border and complete colours derived from it,
 * others look colours up by name for a light or a dark appearance. Palette colours are checked
 * with exact equality, which has a table of its own here, while blended colours are also compared
 * component by component with float tolerance. A lookup without an appearance follows the
 * application palette, which is shared by the whole process, so PaletteGuard changes it for one
 * scope and then puts it back.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include <cmath>

#include "appearance/AppColors.h"

// Found by argument lookup, so it lives beside VLColor in the global namespace.
static void PrintTo(const VLColor &color, std::ostream *os)
{
    // Several expectations compare against an absent colour, so a failure message has to tell it
    // apart from a real black or transparent one.
    if (!color.isValid()) {
        *os << "absent";
        return;
    }
    // Nine significant digits are enough to tell any two floats apart, so colours that differ by
    // one bit also print differently in a failure message.
    os->precision(9);
    *os << "(" << color.red() << ", " << color.green() << ", " << color.blue() << ", " << color.alpha()
        << (color.space() == VLColor::Space::ExtendedRgb ? ", extended)" : ")");
}

namespace {

using Appearance = AppColors::Appearance;

VLColor rgb255(int red, int green, int blue)
{
    return VLColor::fromRgb255(red, green, blue);
}

// Switches the application palette to a given window colour for one test.
class PaletteGuard
{
public:
    // Takes its copy of the palette before changing anything, because the destructor has nothing
    // else to restore from.
    explicit PaletteGuard(const QColor &window) : m_saved(QGuiApplication::palette())
    {
        // Starting from the saved palette leaves the other colour roles as they were; only Window
        // differs during the test.
        QPalette palette = m_saved;
        palette.setColor(QPalette::Window, window);
        QGuiApplication::setPalette(palette);
    }
    // Runs on every way out of the scope, including the early return of a failed ASSERT. Guards
    // that overlap must end in reverse order, or an older palette would be put back too soon.
    ~PaletteGuard() { QGuiApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

} // namespace

TEST(AppColorsTaskColors, ComponentsAreSinglePrecisionFractionsOf255)
{
    const VLColor color = AppColors::defaultTaskColor();
    // This is the float nearest to 91/255, widened to double. The same fraction in double
    // precision is 0.356862745..., so the comparison fails if a component is kept or computed in
    // double.
    EXPECT_EQ(double(color.red()), 0.35686275362968445);
    EXPECT_EQ(color, rgb255(91, 175, 238));
    EXPECT_EQ(color.alpha(), 1.0f);
}

TEST(AppColorsTaskColors, ListsHoldEightColoursAndTheDefaultsAreTheirFirstEntries)
{
    const QList<VLColor> bars = AppColors::defaultTaskColors();
    const QList<VLColor> borders = AppColors::defaultTaskBorderColors();
    // ASSERT rather than EXPECT, because index 7 is read below and a shorter list would be read
    // past its end.
    ASSERT_EQ(bars.size(), 8);
    ASSERT_EQ(borders.size(), 8);
    // Complete and border colours are the same list, which is why the single defaults for both are
    // compared with borders[0].
    EXPECT_EQ(AppColors::defaultTaskCompleteColors(), borders);
    EXPECT_EQ(bars[7], rgb255(170, 178, 189));
    EXPECT_EQ(borders[7], rgb255(131, 137, 146));
    EXPECT_EQ(AppColors::defaultTaskColor(), bars[0]);
    EXPECT_EQ(AppColors::defaultTaskBorderColor(), borders[0]);
    EXPECT_EQ(AppColors::defaultTaskCompleteColor(), borders[0]);
    EXPECT_EQ(AppColors::defaultResourceColor(), AppColors::defaultTaskColor());
}

// A colour that equals a palette entry answers the fixed partner of that entry. Any other colour
// is mixed with opaque black, 20% for the border and 15% for the complete colour, and keeps its
// colour space.
TEST(AppColorsTaskColors, PaletteColourAnswersItsPartnerAnyOtherIsBlendedWithBlack)
{
    struct Case
    {
        const char *what;
        VLColor color;
        // Expected border: each colour component times 0.8, and alpha times 0.8 plus 0.2. Half
        // transparent white gives 0.8 for the components and 0.5 * 0.8 + 0.2 = 0.6 for alpha.
        VLColor border;
        // Expected complete colour: factor 0.85 with 0.15 of black, so an alpha of 0.5 becomes
        // 0.425 + 0.15 = 0.575.
        VLColor complete;
    };
    const Case cases[] = {
        {"first bar colour", rgb255(91, 175, 238), rgb255(41, 144, 217), rgb255(41, 144, 217)},
        {"last bar colour", rgb255(170, 178, 189), rgb255(131, 137, 146), rgb255(131, 137, 146)},
        {"white", VLColor(1, 1, 1), VLColor::grey(204.0f / 255.0f), VLColor::grey(0.85f)},
        {"colour outside the palette", VLColor(0.5f, 0.25f, 1.0f), VLColor(0.4f, 0.2f, 0.8f),
         VLColor(0.425f, 0.2125f, 0.85f)},
        {"half transparent", VLColor(1, 1, 1, 0.5f), VLColor(0.8f, 0.8f, 0.8f, 0.6f),
         VLColor(0.85f, 0.85f, 0.85f, 0.575f)},
        // Close to a bar colour is not a bar colour.
        {"bar colour with another alpha", VLColor::fromRgb255(91, 175, 238, 0.5f),
         VLColor(0.8f * 91 / 255, 0.8f * 175 / 255, 0.8f * 238 / 255, 0.6f),
         VLColor(0.85f * 91 / 255, 0.85f * 175 / 255, 0.85f * 238 / 255, 0.575f)},
        {"bar colour numbers in another space",
         VLColor(91.0f / 255, 175.0f / 255, 238.0f / 255, 1, VLColor::Space::ExtendedRgb),
         VLColor(0.8f * 91 / 255, 0.8f * 175 / 255, 0.8f * 238 / 255, 1, VLColor::Space::ExtendedRgb),
         VLColor(0.85f * 91 / 255, 0.85f * 175 / 255, 0.85f * 238 / 255, 1, VLColor::Space::ExtendedRgb)},
        {"absent", VLColor(), VLColor(), VLColor()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const VLColor border = AppColors::borderColorFrom(c.color);
        const VLColor complete = AppColors::completeColorFrom(c.color);
        // Stops at a mismatch, since comparing the components of an absent colour with those of a
        // real one would only add noise.
        ASSERT_EQ(border.isValid(), c.border.isValid());
        // The space is compared on its own because the component checks would pass for equal
        // numbers in different spaces.
        EXPECT_EQ(border.space(), c.border.space());
        // The expected values are worked out here with their own order of float operations, so the
        // last bits may differ; EXPECT_FLOAT_EQ allows four units in the last place.
        EXPECT_FLOAT_EQ(border.red(), c.border.red());
        EXPECT_FLOAT_EQ(border.green(), c.border.green());
        EXPECT_FLOAT_EQ(border.blue(), c.border.blue());
        EXPECT_FLOAT_EQ(border.alpha(), c.border.alpha());
        EXPECT_EQ(complete.space(), c.complete.space());
        EXPECT_FLOAT_EQ(complete.red(), c.complete.red());
        EXPECT_FLOAT_EQ(complete.green(), c.complete.green());
        EXPECT_FLOAT_EQ(complete.blue(), c.complete.blue());
        EXPECT_FLOAT_EQ(complete.alpha(), c.complete.alpha());
    }
    // The partners of palette colours and of white are exact, not merely close.
    EXPECT_EQ(AppColors::borderColorFrom(rgb255(91, 175, 238)), rgb255(41, 144, 217));
    // 255 * 0.8 = 204, so blended white must land exactly on a colour that can also be written in
    // whole 255ths.
    EXPECT_EQ(AppColors::borderColorFrom(VLColor(1, 1, 1)), rgb255(204, 204, 204));
    EXPECT_EQ(AppColors::completeColorFrom(VLColor(1, 1, 1)), VLColor::grey(0.85f));
}

// Pairs the lists by position: bar i must lead to entry i of the border list, for the border and
// for the complete colour alike. Reordering one list without the other breaks this.
TEST(AppColorsTaskColors, EveryBarColourFindsItsOwnPartner)
{
    const QList<VLColor> bars = AppColors::defaultTaskColors();
    const QList<VLColor> partners = AppColors::defaultTaskBorderColors();
    // Indexes both lists with the length of the first, which relies on their being equally long.
    for (qsizetype i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(AppColors::borderColorFrom(bars[i]), partners[i]);
        EXPECT_EQ(AppColors::completeColorFrom(bars[i]), partners[i]);
    }
}

TEST(AppColorsTaskColors, BarColourSurvivesAQColorRoundTrip)
{
    // A colour chosen in a dialog or drawn and read back is still a palette colour.
    for (const VLColor &bar : AppColors::defaultTaskColors()) {
        // Equality must be exact here, because a bar colour that came back one bit off would no
        // longer match the palette and would be blended with black instead of finding its partner.
        EXPECT_EQ(VLColor::fromQColor(bar.toQColor()), bar);
    }
    // QColor keeps 16 bits per channel and stores 91 as 91 * 257 = 23387. As 23387/65535 is the
    // same fraction as 91/255, nothing is lost on the way.
    EXPECT_EQ(AppColors::borderColorFrom(VLColor::fromQColor(QColor(91, 175, 238))), rgb255(41, 144, 217));
    // Absence survives in both directions too: an invalid QColor becomes an absent VLColor, and an
    // absent VLColor an invalid QColor.
    EXPECT_EQ(VLColor::fromQColor(QColor()), VLColor());
    EXPECT_FALSE(VLColor().toQColor().isValid());
}

// Equality has no tolerance and no notion of looking alike: fully transparent black and fully
// transparent white differ, although neither can be seen.
TEST(AppColorsEquality, ComparesAbsenceSpaceAndEveryComponentExactly)
{
    const VLColor bar = rgb255(91, 175, 238);
    struct Case
    {
        const char *what;
        VLColor a;
        VLColor b;
        bool equal;
    };
    // The one bit case moves red to the next float and must differ. The double precision case adds
    // 1e-9, far less than the gap of about 3e-8 between floats near 0.357, so it rounds back to
    // the same float and must be equal.
    const Case cases[] = {
        {"both absent", VLColor(), VLColor(), true},
        {"first absent", VLColor(), bar, false},
        {"second absent", bar, VLColor(), false},
        {"same components", bar, VLColor(91.0f / 255.0f, 175.0f / 255.0f, 238.0f / 255.0f, 1.0f), true},
        {"one bit apart", bar, VLColor(std::nextafter(bar.red(), 1.0f), bar.green(), bar.blue()), false},
        {"double precision fraction", bar, VLColor(float(91.0 / 255.0 + 1e-9), bar.green(), bar.blue()), true},
        {"other alpha", bar, VLColor::fromRgb255(91, 175, 238, 0.99f), false},
        {"other space", bar, VLColor(bar.red(), bar.green(), bar.blue(), 1.0f, VLColor::Space::ExtendedRgb), false},
        {"transparent black and transparent white", VLColor(0, 0, 0, 0), VLColor(1, 1, 1, 0), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AppColors::isColorEqualToColor(c.a, c.b), c.equal);
        // Asked in both orders, so that a check for absence on only one side would show up.
        EXPECT_EQ(AppColors::isColorEqualToColor(c.b, c.a), c.equal);
    }
}

TEST(AppColorsNamed, EveryPaletteNameResolvesInBothAppearances)
{
    // A name that is renamed or dropped in AppColors fails here under its own trace; a new name
    // has to be added by hand to be covered.
    const char *const names[] = {
        "BaseViewColor", "NormalResourceColor", "LoadedResourceColor", "RowLabelColor",
        "ControlViewType1BorderColor", "ControlViewType1BorderDisableColor", "ControlViewType1FillColor",
        "ControlViewType1FillDisableColor", "ControlViewType1FontColor", "ControlViewType1FontDisableColor",
        "ControlViewType2BorderColor", "ControlViewType2BorderDisableColor", "ControlViewType2FillColor",
        "ControlViewType2FillDisableColor", "ControlViewType2FontColor", "ControlViewType2FontDisableColor",
        "ControlViewType2FontSelectColor", "ControlViewType2BorderColor10_13", "InspectorLabelDisableFontColor",
        "InspectorLabelFontColor", "InspectorBackgroundColor", "InspectorLineColor", "InspectorBackgroundFillColor",
        "InspectorBackgroundSelectFillColor", "InspectorBarHeaderFontColor", "InspectorBarHeaderSelectFontColor",
        "InspectorHeaderLabelFontColor", "InspectorTableNoTasksIn", "InspectorTableTasksIn",
        "TableHeaderBorderColor", "PeriodLineColor", "TableHeaderFillColor", "TableHeaderLabelColor",
        "PrefixLabelColor", "TaskLabelNotEnabledFontColor", "GroupLabelNotEnabledFontColor", "TaskLabelFontColor",
        "GroupLabelFontColor", "SplitViewDiverColor", "TableSeparatorColor", "ToolBarSeparator", "GanttFillColor",
        "GanttZebraColor", "GanttSelectRowColor", "GanttRowBorderColor", "CriticalPathColor", "ConnectArrowColor",
        "BaselineTaskBorder", "AssignmentsTitleFontColor", "AssignmentsSubtitleFontColor",
        "AssignmentsCellTitleFontColor", "AssignmentsCellSubtitleFontColor", "AssignmentsTableFooterTitleFontColor",
        "AssignmentsFooterTitleFontColor", "AssignmentsTableSeparatorColor", "ImportTableSeparatorColor",
        "ImportTableHeaderFontColor", "WorkHoursFillColor", "WorkHoursBorder", "WorkHoursHeaderFontColor",
        "WorkHoursSeparatorColor", "WorkHoursTimeBlockFillColor", "WorkHoursTimeBlockBorderColor",
        "WorkHoursTimeBlockFontColor", "WorkHoursNotWorkingFillColor", "WorkHoursNotWorkingBorderColor",
        "WorkHoursNotWorkingFontColor", "CalendarDayFontColor", "CalendarWDayFontColor",
        "CalendarSelectDayFontColor", "ResourcePeriodViewFillColor", "ResourcePeriodViewFontColor",
        "ReportFillColor", "HelpFillColor", "TQPrintHeaderSeparator", "TQPrintHeaderFill", "TQPrintHeaderBorder",
        "TQPrintHeaderShadow", "TQPrintHeaderBlockFill", "TQPrintHeaderBlockBorder", "TQPrintHeaderTagFill",
        "TQPrintHeaderTagBorder", "TQPrintHeaderTagSelectFill", "TQPrintHeaderTagSelectBorder",
        "TQPrintHeaderTagTitle", "TQPrintHeaderTagSelectTitle", "STBFillColor", "STBBottomBorder",
        "STBButtonBorder", "STBButtonFill", "STBTitle",
        "ConnectArrowColorAqua", "ConnectArrowColorDark", "firstAppColor", "secondAppColor",
    };
    // EXPECT lets the loop go on after a failure, so one run reports every name that does not
    // resolve.
    for (const char *name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(AppColors::color(QString::fromLatin1(name), Appearance::Light).isValid());
        EXPECT_TRUE(AppColors::color(QString::fromLatin1(name), Appearance::Dark).isValid());
    }
    // An unknown name gives an absent colour rather than some default, so callers can detect it
    // with isValid().
    EXPECT_FALSE(AppColors::color(QStringLiteral("NoSuchColor")).isValid());
    // Catalogue entry names with their suffix are not accepted by color(); it takes the plain
    // operation name and finds the entry itself.
    EXPECT_FALSE(AppColors::color(QStringLiteral("BaseViewColor_11")).isValid());
}

// An operation name and the catalogue entry behind it are two different things: some operations
// lead to an entry with the _11 suffix, some to one of their own name, and PrefixLabelColor shares
// the entry of the task label font.
TEST(AppColorsNamed, ResolvesToTheNewestCatalogueEntries)
{
    struct Case
    {
        const char *operation;
        const char *entry;
    };
    const Case cases[] = {
        {"BaseViewColor", "BaseViewColor_11"},
        {"InspectorLineColor", "InspectorLineColor_11"},
        {"InspectorBackgroundSelectFillColor", "InspectorBackgroundSelectFillColor_11"},
        {"ToolBarSeparator", "ToolBarSeparator"},
        {"PrefixLabelColor", "TaskLabelFontColor_11"},
        {"ControlViewType2BorderColor10_13", "ControlViewType2BorderColor10_13"},
        {"TQPrintHeaderTagFill", "TQPrintHeaderTagFill"},
        {"STBFillColor", "STBFillColor_11"},
        {"STBButtonFill", "STBButtonFill"},
        {"ConnectArrowColorAqua", ""},
        {"NoSuchColor", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(AppColors::catalogueEntryName(QString::fromLatin1(c.operation)), QString::fromLatin1(c.entry));
    }
    for (Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        // Follows from the shared entry: changing the task label colour changes the prefix label
        // with it, in both appearances.
        EXPECT_EQ(AppColors::color(QStringLiteral("PrefixLabelColor"), appearance),
                  AppColors::color(QStringLiteral("TaskLabelFontColor"), appearance));
        // Going straight to the entry and going through the operation name must give the same
        // colour.
        EXPECT_EQ(AppColors::catalogueColor(QStringLiteral("InspectorLineColor_11"), appearance),
                  AppColors::color(QStringLiteral("InspectorLineColor"), appearance));
    }
    // The reverse of color(): catalogueColor() wants the full entry name and does not add the
    // suffix.
    EXPECT_FALSE(AppColors::catalogueColor(QStringLiteral("InspectorLineColor"), Appearance::Light).isValid());
}

TEST(AppColorsNamed, VariantsKeepTheirRoleInEachAppearance)
{
    // Texts are dark on light grounds and light on dark ones; grounds the other way round.
    struct Case
    {
        const char *name;
        // Chooses the expected side of 0.5 lightness; a ground has to fall on the opposite side
        // from a text in both appearances.
        bool isText;
    };
    const Case cases[] = {
        {"TaskLabelFontColor", true},     {"GroupLabelFontColor", true}, {"ControlViewType1FontColor", true},
        {"TableHeaderLabelColor", true},  {"GanttFillColor", false},      {"ControlViewType1FillColor", false},
        {"InspectorBackgroundColor", false}, {"TableHeaderFillColor", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QColor light = AppColors::color(QString::fromLatin1(c.name), Appearance::Light).toQColor();
        const QColor dark = AppColors::color(QString::fromLatin1(c.name), Appearance::Dark).toQColor();
        // Compares two booleans. GanttFillColor is white when light, so its lightness of 1.0 gives
        // false, which matches isText being false.
        EXPECT_EQ(light.lightnessF() < 0.5, c.isText);
        EXPECT_EQ(dark.lightnessF() < 0.5, !c.isText);
    }
    // The loop above only checks which side of the middle a colour falls on; these exact values
    // also catch light variants that drift within their half.
    EXPECT_EQ(AppColors::color(QStringLiteral("GanttFillColor"), Appearance::Light), VLColor(1, 1, 1));
    EXPECT_EQ(AppColors::color(QStringLiteral("TaskLabelNotEnabledFontColor"), Appearance::Light),
              VLColor(0, 0, 0, 0.55f));
    EXPECT_EQ(AppColors::color(QStringLiteral("TQPrintHeaderTagBorder"), Appearance::Light), rgb255(111, 174, 255));
}

// Lookups without an appearance argument read the palette at the moment of the call, so the same
// name changes its answer as soon as a guard takes effect.
TEST(AppColorsNamed, FollowsTheApplicationPalette)
{
    {
        // The guard needs a name and its own block: an unnamed temporary would restore the palette
        // at the end of this statement, and without the block the dark palette would outlive the
        // dark checks.
        const PaletteGuard dark(QColor(40, 40, 40));
        EXPECT_TRUE(AppColors::isDarkAppearance());
        EXPECT_EQ(AppColors::color(QStringLiteral("GanttFillColor")),
                  AppColors::color(QStringLiteral("GanttFillColor"), Appearance::Dark));
        // The accessor function must follow the palette just as the lookup by name does.
        EXPECT_EQ(AppColors::TaskLabelFontColor(),
                  AppColors::color(QStringLiteral("TaskLabelFontColor"), Appearance::Dark));
    }
    {
        const PaletteGuard light(QColor(236, 236, 236));
        EXPECT_FALSE(AppColors::isDarkAppearance());
        EXPECT_EQ(AppColors::color(QStringLiteral("GanttFillColor")), VLColor(1, 1, 1));
        EXPECT_EQ(AppColors::TaskLabelFontColor(), VLColor(0, 0, 0));
    }
    // Fixed platform colours do not change with the appearance.
    const PaletteGuard dark(QColor(20, 20, 20));
    // Checked under a dark window, where a colour that followed the appearance could not be told
    // from a fixed one by the white value alone; the black one makes the difference visible.
    EXPECT_EQ(AppColors::color(QStringLiteral("ConnectArrowColorAqua")), VLColor(0, 0, 0));
    EXPECT_EQ(AppColors::color(QStringLiteral("ConnectArrowColorDark")), VLColor(1, 1, 1));
}
