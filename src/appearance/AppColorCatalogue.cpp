/*
 * Holds a table of named colours, each row with a light and a dark value. The table is constexpr,
 * and readers share it through a span without copying. AppColors walks it once to build its lookup
 * by name and afterwards fetches rows by position. It drops a closing _11 to get the name callers
 * use, so two rows that differ only in that suffix would collide and the later one would win. A
 * new colour needs one row here, with both values and a Latin-1 name.
 */
#include "appearance/AppColorCatalogue.h"

namespace {

// Channels are fractions from 0 to 1, so 0.678 is about 173 of 255. Whole numbers such as 192
// convert to float implicitly and would land far out of range; rgb255 takes those.
constexpr VLColor rgb(float red, float green, float blue, float alpha = 1.0f)
{
    return VLColor(red, green, blue, alpha);
}
// The second argument is opacity, not another channel: grey(0.0f, 0.25f) is black at a quarter
// strength, which darkens what it is painted over, while grey(0.25f) is an opaque dark grey. White
// runs from 0 for black to 1 for white.
constexpr VLColor grey(float white, float alpha = 1.0f)
{
    return VLColor::grey(white, alpha);
}
// Only the three channels count from 0 to 255; alpha stays a fraction here too. rgb255(206, 226,
// 252, 0.7f) is a pale blue at 70 percent, and leaving alpha out gives an opaque colour.
constexpr VLColor rgb255(int red, int green, int blue, float alpha = 1.0f)
{
    return VLColor::fromRgb255(red, green, blue, alpha);
}

// Light variants follow the classic fixed look; dark variants keep the same roles on dark grounds:
// texts turn light, fills dark, accents a little brighter.
constexpr VLColor kBlack = grey(0.0f);
// Serves as the light fill that kDarkGround answers in the dark. NDLineDark_11 uses it for both
// variants, so that colour stays white in either appearance.
constexpr VLColor kWhite = grey(1.0f);
// About 229 of 255, a little short of full white. Every row that uses it as the dark value has
// kBlack as the light one, so a change here shifts those text colours together. The reverse does
// not hold: ConnectArrowColor_11 and NDLine_11 go from kBlack to 0.85.
constexpr VLColor kDarkText = grey(0.898f);
// About 30 of 255. Four fills, such as GanttFillColor_11 and HelpFillColor_11, share it as the
// dark counterpart of kWhite, so text drawn on them in the dark look needs a value well above
// 0.118.
constexpr VLColor kDarkGround = grey(0.118f);
// Not a fixed pair with kDarkLine: PeriodLineColor_11 uses both, while SplitViewDiverColor_11 and
// TableSeparatorColor_11 start from this value and have dark ones of their own.
constexpr VLColor kLightLine = rgb(0.773f, 0.776f, 0.78f);
constexpr VLColor kDarkLine = rgb(0.29f, 0.29f, 0.3f);
// Disabled texts and borders share this middle grey, about 128 of 255, in the light look. In the
// dark the borders drop to 0.3 and the texts use kDisabledDark.
constexpr VLColor kDisabledLight = grey(0.502f);
// Lies between kDarkText at 0.898 and kDarkGround at 0.118, so a disabled text recedes towards the
// ground without merging into it.
constexpr VLColor kDisabledDark = grey(0.45f);
// About 0, 122, 255 on the scale of rgb255. It marks the selected state in
// ControlViewType2FontSelectColor_11 and CalendarSelectDayFontColor_11; the other blues of the
// table are written out in their rows and do not follow it.
constexpr VLColor kAccentLight = rgb(0.0f, 0.478f, 1.0f);
constexpr VLColor kAccentDark = rgb(0.039f, 0.518f, 1.0f);

// The columns are name, light, dark; both values have the same type, so a swapped pair compiles
// and shows only on screen. Rows with equal values, such as NDLineAqua_11, do not react to the
// appearance. Alpha belongs to each value: InspectorLineColor_11 goes from black at 0.25 to white
// at 0.12. Only a closing _11 is dropped for lookup, so ControlViewType2BorderColor10_13 is asked
// for by its full name. TaskLabelFontColor_11 must keep its name, because the PrefixLabelColor
// alias in AppColors points to it.
constexpr AppColorCatalogueEntry kCatalogue[] = {
    {"BaseViewColor_11", grey(1.0f, 0.0f), grey(0.0f, 0.0f)},
    {"NormalResourceColor_11", rgb(0.678f, 0.741f, 0.824f), rgb(0.345f, 0.416f, 0.51f)},
    {"LoadedResourceColor_11", rgb(0.949f, 0.482f, 0.357f), rgb(0.859f, 0.404f, 0.29f)},
    {"RowLabelColor_11", grey(0.047f), grey(0.92f)},
    {"ControlViewType1BorderColor_11", grey(0.431f), grey(0.4f)},
    {"ControlViewType1BorderDisableColor_11", kDisabledLight, grey(0.3f)},
    {"ControlViewType1FillColor_11", grey(0.961f), grey(0.176f)},
    {"ControlViewType1FillDisableColor_11", grey(0.961f), grey(0.176f)},
    {"ControlViewType1FontColor_11", kBlack, kDarkText},
    {"ControlViewType1FontDisableColor_11", kDisabledLight, kDisabledDark},
    {"ControlViewType2BorderColor_11", grey(0.431f), grey(0.4f)},
    {"ControlViewType2BorderDisableColor_11", kDisabledLight, grey(0.3f)},
    {"ControlViewType2FillColor_11", grey(0.925f), grey(0.235f)},
    {"ControlViewType2FillDisableColor_11", grey(0.925f), grey(0.235f)},
    {"ControlViewType2FontColor_11", grey(0.376f), grey(0.78f)},
    {"ControlViewType2FontDisableColor_11", kDisabledLight, kDisabledDark},
    {"ControlViewType2FontSelectColor_11", kAccentLight, kAccentDark},
    {"ControlViewType2BorderColor10_13", grey(0.569f), grey(0.4f)},
    {"InspectorLabelDisableFontColor_11", kDisabledLight, kDisabledDark},
    {"InspectorLabelFontColor_11", kBlack, kDarkText},
    {"InspectorBackgroundColor_11", grey(0.925f), grey(0.157f)},
    {"InspectorLineColor_11", grey(0.0f, 0.25f), grey(1.0f, 0.12f)},
    {"InspectorBackgroundFillColor_11", grey(0.871f), grey(0.196f)},
    {"InspectorBackgroundSelectFillColor_11", grey(0.925f), grey(0.275f)},
    {"InspectorBarHeaderFontColor_11", grey(0.337f), grey(0.65f)},
    {"InspectorBarHeaderSelectFontColor_11", grey(0.161f), grey(0.92f)},
    {"InspectorHeaderLabelFontColor_11", kBlack, kDarkText},
    {"InspectorTableNoTasksIn_11", kDisabledLight, kDisabledDark},
    {"InspectorTableTasksIn_11", grey(0.161f), grey(0.85f)},
    {"TableHeaderBorderColor_11", kLightLine, kDarkLine},
    {"PeriodLineColor_11", kLightLine, kDarkLine},
    {"TableHeaderFillColor_11", rgb(0.918f, 0.914f, 0.918f), rgb(0.176f, 0.176f, 0.18f)},
    {"TableHeaderLabelColor_11", grey(0.098f), grey(0.85f)},
    {"TaskLabelNotEnabledFontColor_11", grey(0.0f, 0.55f), grey(1.0f, 0.45f)},
    {"GroupLabelNotEnabledFontColor_11", grey(0.0f, 0.55f), grey(1.0f, 0.45f)},
    {"TaskLabelFontColor_11", kBlack, kDarkText},
    {"GroupLabelFontColor_11", kBlack, kDarkText},
    {"SplitViewDiverColor_11", kLightLine, grey(0.1f)},
    {"TableSeparatorColor_11", kLightLine, rgb(0.25f, 0.25f, 0.26f)},
    {"ToolBarSeparator", grey(0.0f, 0.1f), grey(0.0f, 0.6f)},
    {"GanttFillColor_11", kWhite, kDarkGround},
    {"GanttZebraColor_11", rgb(0.859f, 0.882f, 0.922f, 0.3f), rgb(0.3f, 0.33f, 0.38f, 0.3f)},
    {"GanttSelectRowColor_11", rgb(0.902f, 0.941f, 1.0f, 0.7f), rgb(0.153f, 0.255f, 0.392f, 0.7f)},
    {"GanttRowBorderColor_11", rgb(0.165f, 0.42f, 0.788f), rgb(0.251f, 0.545f, 0.957f)},
    {"CriticalPathColor_11", rgb(0.973f, 0.357f, 0.357f), rgb(1.0f, 0.412f, 0.38f)},
    {"ConnectArrowColor_11", kBlack, grey(0.85f)},
    {"BaselineTaskBorder_11", grey(0.533f), grey(0.55f)},
    {"AssignmentsTitleFontColor_11", kBlack, kDarkText},
    {"AssignmentsSubtitleFontColor_11", grey(0.235f), grey(0.7f)},
    {"AssignmentsCellTitleFontColor_11", kBlack, kDarkText},
    {"AssignmentsCellSubtitleFontColor_11", grey(0.235f), grey(0.7f)},
    {"AssignmentsTableFooterTitleFontColor_11", grey(0.047f), grey(0.92f)},
    {"AssignmentsFooterTitleFontColor_11", grey(0.235f), grey(0.7f)},
    {"AssignmentsTableSeparatorColor_11", grey(0.902f), grey(0.25f)},
    {"ImportTableSeparatorColor_11", grey(0.161f), grey(0.6f)},
    {"ImportTableHeaderFontColor_11", kBlack, kDarkText},
    {"WorkHoursFillColor_11", kWhite, kDarkGround},
    {"WorkHoursBorder_11", rgb(0.835f, 0.835f, 0.839f), rgb(0.3f, 0.3f, 0.31f)},
    {"WorkHoursHeaderFontColor_11", kBlack, kDarkText},
    {"WorkHoursSeparatorColor_11", kLightLine, rgb(0.27f, 0.27f, 0.28f)},
    {"WorkHoursTimeBlockFillColor_11", rgb(0.808f, 0.886f, 0.988f, 0.7f), rgb(0.18f, 0.3f, 0.47f, 0.7f)},
    {"WorkHoursTimeBlockBorderColor_11", rgb(0.435f, 0.682f, 1.0f), rgb(0.3f, 0.55f, 0.92f)},
    {"WorkHoursTimeBlockFontColor_11", kBlack, kDarkText},
    {"WorkHoursNotWorkingFillColor_11", grey(0.784f, 0.7f), grey(0.3f, 0.7f)},
    {"WorkHoursNotWorkingBorderColor_11", grey(0.565f), grey(0.45f)},
    {"WorkHoursNotWorkingFontColor_11", kBlack, kDarkText},
    {"CalendarDayFontColor_11", kBlack, kDarkText},
    {"CalendarWDayFontColor_11", grey(0.42f), grey(0.6f)},
    {"CalendarSelectDayFontColor_11", kAccentLight, kAccentDark},
    {"ResourcePeriodViewFillColor_11", rgb(0.969f, 0.976f, 1.0f), rgb(0.137f, 0.141f, 0.157f)},
    {"ResourcePeriodViewFontColor_11", kBlack, kDarkText},
    {"ReportFillColor_11", grey(0.929f), grey(0.157f)},
    {"HelpFillColor_11", kWhite, kDarkGround},
    {"TQPrintHeaderSeparator", rgb255(192, 195, 199), kDarkLine},
    {"TQPrintHeaderFill", kWhite, grey(0.176f)},
    {"TQPrintHeaderBorder", kWhite, grey(0.35f)},
    {"TQPrintHeaderShadow", grey(0.0f, 0.3f), grey(0.0f, 0.6f)},
    {"TQPrintHeaderBlockFill", rgb255(233, 233, 233, 0.0f), grey(0.25f, 0.0f)},
    {"TQPrintHeaderBlockBorder", rgb255(175, 175, 175), grey(0.4f)},
    {"TQPrintHeaderTagFill", rgb255(213, 227, 246), rgb(0.17f, 0.27f, 0.41f)},
    {"TQPrintHeaderTagBorder", rgb255(111, 174, 255), rgb(0.3f, 0.55f, 0.92f)},
    {"TQPrintHeaderTagSelectFill", rgb255(111, 174, 255, 0.7f), rgb(0.25f, 0.47f, 0.8f, 0.7f)},
    {"TQPrintHeaderTagSelectBorder", rgb255(111, 174, 255), rgb(0.3f, 0.55f, 0.92f)},
    {"TQPrintHeaderTagTitle", kBlack, kDarkText},
    {"TQPrintHeaderTagSelectTitle", kBlack, kWhite},
    {"STBFillColor_11", rgb255(222, 222, 222), grey(0.22f)},
    {"STBBottomBorder", rgb255(183, 180, 183), grey(0.1f)},
    {"STBButtonBorder", rgb255(48, 47, 48), grey(0.6f)},
    {"STBButtonFill", rgb255(222, 222, 222), grey(0.27f)},
    {"STBTitle", rgb255(48, 47, 47), grey(0.85f)},
    {"TQCalendarsDayTimelineHours", kBlack, kDarkText},
    {"TQCalendarsDayTimelineHeaderWeekday", kBlack, kDarkText},
    {"TQCalendarsDayTimelineHeaderHours", grey(96.0f / 255.0f), grey(0.62f)},
    {"TQCalendarsRegularBackground", rgb255(206, 226, 252, 0.7f), rgb(0.18f, 0.3f, 0.47f, 0.7f)},
    {"TQCalendarsRegularBorder", rgb255(111, 174, 255), rgb(0.3f, 0.55f, 0.92f)},
    {"TQCalendarsRegularBackgroundSelect", rgb255(206, 226, 252), rgb(0.22f, 0.36f, 0.56f)},
    {"TQCalendarsRegularFont", kBlack, kDarkText},
    {"TQCalendarsExtraBackground", rgb255(255, 216, 190, 0.9f), rgb(0.45f, 0.3f, 0.2f, 0.9f)},
    {"TQCalendarsExtraBorder", rgb255(250, 150, 81), rgb(0.93f, 0.56f, 0.3f)},
    {"TQCalendarsExtraBackgroundSelect", rgb255(255, 216, 190), rgb(0.55f, 0.37f, 0.25f)},
    {"TQCalendarsExtraFont", kBlack, kDarkText},
    {"TQCalendarsNonWorkingBackground", rgb255(104, 104, 104, 0.1f), grey(0.6f, 0.15f)},
    {"TQCalendarsNonWorkingBorder", rgb255(144, 144, 144), grey(0.45f)},
    {"TQCalendarsNonWorkingBackgroundSelect", rgb255(104, 104, 104), grey(0.4f)},
    {"TQCalendarsNonWorkingFont", kBlack, kDarkText},
    {"TQCalendarsTableCellSelectBackground", rgb255(203, 224, 255), rgb(0.17f, 0.27f, 0.41f)},
    {"TQCalendarsTableCellSelectBorder", rgb255(42, 107, 201, 0.8f), rgb(0.3f, 0.55f, 0.92f, 0.8f)},
    {"TQCalendarsTableSeparator", rgb255(199, 200, 201), kDarkLine},
    {"TQCalendarsTableTitle", kBlack, kDarkText},
    {"TQCalendarsTableDefault", rgb255(83, 83, 83), grey(0.65f)},
    {"TQCalendarsTableHeaderTitle", rgb255(96, 96, 96), grey(0.62f)},
    {"TQCalendarsBlockViewBackground", kWhite, grey(0.16f)},
    {"TQCalendarsBlockViewBorder", rgb255(213, 213, 214), grey(0.3f)},
    {"TQCalendarsCalendarSegmentBackground", rgb255(255, 255, 255, 0.0f), grey(1.0f, 0.0f)},
    {"TQCalendarsCalendarSegmentBorder", rgb255(164, 164, 164), grey(0.4f)},
    {"TQCalendarsCalendarSegmentFont", kBlack, kDarkText},
    {"TQCalendarsCalendarSegmentSelectFont", rgb255(38, 120, 239), rgb(0.3f, 0.55f, 0.95f)},
    {"TQCalendarsBaseCalendarLabel", kBlack, kDarkText},
    {"TQCalendarsBaseCalendarPopupBorder", rgb255(182, 182, 182), grey(0.35f)},
    {"TQCalendarsBaseCalendarPopupBackground", kWhite, grey(0.2f)},
    {"TQCalendarsCalendarStandardWorkingDays", kBlack, kDarkText},
    {"TQCalendarsCalendarOffDays", rgb255(107, 107, 107), grey(0.55f)},
    {"TQCalendarsCalendarFontHeaderColor", kBlack, kDarkText},
    {"TQCalendarsCalendarFontSelectedColor", rgb255(38, 120, 239), rgb(0.3f, 0.55f, 0.95f)},
    {"TQCalendarsCalendarSelectionColor", rgb255(38, 120, 239), rgb(0.3f, 0.55f, 0.95f)},
    {"TQCalendarsCalendar", rgb255(255, 255, 255, 0.0f), grey(1.0f, 0.0f)},
    {"TQCalendarsCalendarTodayFont", kBlack, kDarkText},
    {"TQCalendarsCalendarTodayLabel", kBlack, kDarkText},
    {"NDLabelText_11", kBlack, kDarkText},
    {"NDLabelDetail_11", grey(84.0f / 255.0f), grey(0.65f)},
    {"NDTViewFill_11", grey(0.0f, 0.0f), grey(0.0f, 0.0f)},
    {"NDTViewBorder_11", rgb255(64, 128, 212), rgb(0.3f, 0.55f, 0.92f)},
    {"NDTViewSelectFill_11", rgb255(206, 226, 252), rgb(0.17f, 0.27f, 0.41f)},
    {"NDTViewSelectBorder_11", rgb255(64, 128, 212), rgb(0.3f, 0.55f, 0.92f)},
    {"NDGViewBorder_11", grey(139.0f / 255.0f), grey(0.55f)},
    {"NDGViewSelectFill_11", grey(213.0f / 255.0f), grey(0.3f)},
    {"NDGViewSelectBorder_11", grey(139.0f / 255.0f), grey(0.55f)},
    {"NDViewFill_11", kWhite, kDarkGround},
    {"NDLine_11", kBlack, grey(0.85f)},
    {"NDCriticalPath_11", rgb255(248, 91, 91), rgb(1.0f, 0.412f, 0.38f)},
    {"NDLineDark_11", kWhite, kWhite},
    {"NDLineAqua_11", kBlack, kBlack},
};

} // namespace

// The span points into static storage, so it and references to its rows stay valid for the whole
// run. Its length comes from the array and follows added rows by itself. Positions shift when rows
// are inserted, so anything stored for later should hold a name, not an index.
std::span<const AppColorCatalogueEntry> appColorCatalogue()
{
    return kCatalogue;
}
