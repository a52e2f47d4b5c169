#include "inspectors/ProjectInspectorController.h"

#include "calendars/CalendarWindowController.h"
#include "calendars/ProjectCalendars.h"
#include "calendars/WorkHoursWindowController.h"
#include "document/PackageRename.h"
#include "document/VLDocument.h"
#include "editing/TypedValues.h"
#include "inspectors/InspectorSections.h"
#include "model/Currency.h"
#include "model/CurrencySymbols.h"
#include "model/PlanYears.h"
#include "model/Project.h"
#include "model/TextBounds.h"
#include "platform/ApplicationInfo.h"
#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"
#include "ui/WindowServices.h"
#include "ui/controls/ComboBoxes.h"
#include "ui/controls/ExpandedView.h"
#include "ui/controls/MultiSelectSegmentView.h"
#include "worktime/TQTimeSpanFormatter.h"

#include <QFormLayout>
#include <QGlyphRun>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QScrollArea>
#include <QSet>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

const char *const kRefreshingNotifications[] = {"PDidUndo", "PDidRedo", "PDirection", "PDetailing", "PCalendar",
                                                "PWorkHours"};
// What the plan's total cost is added up from changed: an item's amounts, an assignment, a rate, the
// items themselves.
const char *const kCostNotifications[] = {"ChangeTask",           "ReloadAllInGanttView", "RefreshSideInfoViews",
                                          "RefreshAssignment",    "PAssignmentsChange",   "GTVAssignedTask",
                                          "ChangeResource",       "ChangeResourcesCount", "RTCostUse",
                                          "RTCostHour",           "PDidDeleteTask",       "TasksRemoved"};
// The project's keys and what each shows again.
const char *const kProjectKeys[] = {"startDate", "endDate", "direction"};

// Unit codes of the segments: segment i stands for unit i + 1 (minutes to years).
const char *const kUnitTitles[] = {"m", "h", "d", "w", "mo", "y"};

constexpr double kHour = 3600.0;
constexpr int kDayUnit = 3;
// The hours a working day can have.
constexpr double kLeastHoursPerDay = 0.1;
constexpr double kMostHoursPerDay = 24.0;

QColor namedColour(const char *name)
{
    return AppColors::color(QString::fromLatin1(name)).toQColor();
}

void paint(QWidget *widget, const char *colourName)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, namedColour(colourName));
    palette.setColor(QPalette::ButtonText, namedColour(colourName));
    palette.setColor(QPalette::Text, namedColour(colourName));
    widget->setPalette(palette);
}

// Every ISO 4217 code the locale data knows, gathered once.
const QStringList &platformCurrencyCodes()
{
    static const QStringList codes = [] {
        QSet<QString> found;
        const QList<QLocale> locales =
            QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        for (const QLocale &locale : locales) {
            const QString code = locale.currencySymbol(QLocale::CurrencyIsoCode);
            if (code.size() == 3)
                found.insert(code);
        }
        return QStringList(found.cbegin(), found.cend());
    }();
    return codes;
}

QHash<QString, bool> &drawableAnswers()
{
    static QHash<QString, bool> known;
    return known;
}

// Whether every character of the text has a glyph in the font or in one the font falls back to,
// when that is known without laying the text out: the font's own face answers at once, while a
// fallback is found only by loading the machine's fonts one by one, a tenth of a second or more
// for a script none of the first fonts has.
std::optional<bool> knownDrawable(const QString &text, const QFont &font)
{
    const QHash<QString, bool> &known = drawableAnswers();
    const QString key = font.key() + QLatin1Char('\n') + text;
    if (const auto it = known.constFind(key); it != known.cend())
        return it.value();
    // The font's own face, without the fallbacks a script's engine would load.
    const QRawFont face = QRawFont::fromFont(font);
    const QList<uint> characters = text.toUcs4();
    if (face.isValid()
        && std::all_of(characters.cbegin(), characters.cend(), [&](uint c) { return face.supportsCharacter(c); }))
        return true;
    return std::nullopt;
}

// Remembered: a missing glyph is looked for in every font of the machine.
bool drawable(const QString &text, const QFont &font)
{
    if (const std::optional<bool> answer = knownDrawable(text, font))
        return *answer;
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    const bool all = std::none_of(runs.cbegin(), runs.cend(), [](const QGlyphRun &run) {
        // The font's "missing" glyph, or a run in a script no installed font can shape, which Qt
        // hands to a face without a character map that draws every character as a box.
        return run.glyphIndexes().contains(0u) || run.rawFont().fontTable("cmap").isEmpty();
    });
    drawableAnswers().insert(font.key() + QLatin1Char('\n') + text, all);
    return all;
}

// A list entry, with the symbol drawn when that is known at once (`settled`), or else with the code
// standing for it until the fonts were asked.
QString currencyEntry(const QString &code, const QFont &font, bool askFonts, bool *settled)
{
    QString sample = Currency(code).stringLikeCostFromDouble(double(1234.56f));
    const QString symbol = currencySymbol(Currency(code));
    bool known = true;
    if (!symbol.isEmpty()) {
        const std::optional<bool> canDraw =
            askFonts ? std::optional<bool>(drawable(symbol, font)) : knownDrawable(symbol, font);
        known = canDraw.has_value();
        if (!canDraw.value_or(false))
            sample.replace(symbol, code);
    }
    if (settled)
        *settled = known;
    // Many currencies share a symbol ("$", "kr"): the code tells them apart.
    if (sample.contains(code))
        return sample;
    return TQLocalized::string(QStringLiteral("%1 (%2)")).arg(sample, code);
}

} // namespace

QString ProjectInspectorController::currencyEntryText(const QString &code, const QFont &font)
{
    return currencyEntry(code, font, true, nullptr);
}

ProjectInspectorController::ProjectInspectorController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectInspector"));
    buildView();
    localizable();
}

ProjectInspectorController::~ProjectInspectorController()
{
    removeNotifications();
    removeObservers();
}

QStringList ProjectInspectorController::commonCurrencies()
{
    return {QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"), QStringLiteral("JPY"),
            QStringLiteral("CAD"), QStringLiteral("AUD"), QStringLiteral("CHF"), QStringLiteral("CNY"),
            QStringLiteral("UAH")};
}

VLDocument *ProjectInspectorController::document() const
{
    const WindowServices *window = WindowServices::of(this);
    return window ? window->document() : nullptr;
}

void ProjectInspectorController::buildView()
{
    const inspectorsections::Body frame = inspectorsections::makeScrollingBody(this);
    m_settingsScrollView = frame.scroll;
    QWidget *body = frame.body;
    QVBoxLayout *sections = frame.sections;
    auto makeForm = inspectorsections::makeForm;

    // Data presets: title, direction, dates, total cost.
    m_expandedViewDataPresets = new ExpandedView(QString(), body);
    auto *presets = new QWidget;
    QFormLayout *presetsForm = makeForm(presets);
    m_labelTitle = new QLabel(presets);
    m_textFieldTitleProject = new QLineEdit(presets);
    m_textFieldTitleProject->setObjectName(QStringLiteral("textFieldTitleProject"));
    // A typed name holds to what a name read from a file holds.
    m_textFieldTitleProject->setMaxLength(int(TextBounds::kName));
    presetsForm->addRow(m_labelTitle, m_textFieldTitleProject);
    m_labelPlanningDirection = new QLabel(presets);
    auto *directionRow = new QWidget(presets);
    auto *directionLayout = new QHBoxLayout(directionRow);
    directionLayout->setContentsMargins(0, 0, 0, 0);
    m_buttonDirectionFixedStart = new QRadioButton(directionRow);
    m_buttonDirectionFixedEnd = new QRadioButton(directionRow);
    // Each button is set by the pane from the project: the pair is not exclusive by itself.
    m_buttonDirectionFixedStart->setAutoExclusive(false);
    m_buttonDirectionFixedEnd->setAutoExclusive(false);
    directionLayout->addWidget(m_buttonDirectionFixedStart);
    directionLayout->addWidget(m_buttonDirectionFixedEnd);
    directionLayout->addStretch(1);
    presetsForm->addRow(m_labelPlanningDirection, directionRow);
    m_labelStartDate = new QLabel(presets);
    m_datePickerStart = new TFDatePicker(presets);
    presetsForm->addRow(m_labelStartDate, m_datePickerStart);
    m_labelEndDate = new QLabel(presets);
    m_datePickerEnd = new TFDatePicker(presets);
    presetsForm->addRow(m_labelEndDate, m_datePickerEnd);
    m_labelTotalCost = new QLabel(presets);
    m_textFieldTotalCost = new QLineEdit(presets);
    m_textFieldTotalCost->setReadOnly(true);
    m_textFieldTotalCost->setFrame(false);
    presetsForm->addRow(m_labelTotalCost, m_textFieldTotalCost);
    m_expandedViewDataPresets->setContentView(presets);
    sections->addWidget(m_expandedViewDataPresets);

    // Formats: currency, units, hours of a day, date display.
    m_expandedViewFormats = new ExpandedView(QString(), body);
    auto *formats = new QWidget;
    QFormLayout *formatsForm = makeForm(formats);
    m_labelCurrency = new QLabel(formats);
    m_comboBoxCurrency = new LMComboBox(formats);
    m_comboBoxCurrency->setEditable(false);
    // The list holds every currency of the locale data, some written in scripts only a fallback font
    // has: sizing the box to its items would search every font on the system as the window opens.
    m_comboBoxCurrency->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_comboBoxCurrency->setMinimumContentsLength(12);
    formatsForm->addRow(m_labelCurrency, m_comboBoxCurrency);
    m_labelDurationAndEffortTimeUnits = new QLabel(formats);
    m_labelDurationAndEffortTimeUnits->setWordWrap(true);
    formatsForm->addRow(m_labelDurationAndEffortTimeUnits);
    m_multiSelectSegmentView = new TQMultiSelectSegmentView(formats);
    m_multiSelectSegmentView->setMinimumHeight(24);
    formatsForm->addRow(m_multiSelectSegmentView);
    m_labelDay = new QLabel(formats);
    auto *dayRow = new QWidget(formats);
    auto *dayLayout = new QHBoxLayout(dayRow);
    dayLayout->setContentsMargins(0, 0, 0, 0);
    m_textFieldECDay = new QLineEdit(dayRow);
    m_textFieldECDay->setObjectName(QStringLiteral("textFieldECDay"));
    m_textFieldECDay->setMaximumWidth(70);
    m_labelDayH = new QLabel(dayRow);
    dayLayout->addWidget(m_textFieldECDay);
    dayLayout->addWidget(m_labelDayH);
    dayLayout->addStretch(1);
    formatsForm->addRow(m_labelDay, dayRow);
    m_labelTimeOptions = new QLabel(formats);
    auto *timeRow = new QWidget(formats);
    auto *timeLayout = new QVBoxLayout(timeRow);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    m_radioButtonDateOnly = new QRadioButton(timeRow);
    m_radioButtonDateAndTime = new QRadioButton(timeRow);
    m_radioButtonDateOnly->setAutoExclusive(false);
    m_radioButtonDateAndTime->setAutoExclusive(false);
    timeLayout->addWidget(m_radioButtonDateOnly);
    timeLayout->addWidget(m_radioButtonDateAndTime);
    formatsForm->addRow(m_labelTimeOptions, timeRow);
    m_expandedViewFormats->setContentView(formats);
    sections->addWidget(m_expandedViewFormats);

    // Work: the two sheets.
    m_expandedViewWork = new ExpandedView(QString(), body);
    auto *work = new QWidget;
    auto *workLayout = new QVBoxLayout(work);
    workLayout->setContentsMargins(14, 8, 14, 10);
    m_labelWorkingAndTime = new QLabel(work);
    workLayout->addWidget(m_labelWorkingAndTime);
    auto *buttonsRow = new QHBoxLayout;
    m_buttonWorkHours = new WorkingHoursButtonCell(QString(), work);
    m_buttonCalendar = new CalendarButtonCell(QString(), work);
    m_buttonWorkHours->setObjectName(QStringLiteral("buttonWorkHours"));
    m_buttonCalendar->setObjectName(QStringLiteral("buttonCalendar"));
    buttonsRow->addWidget(m_buttonWorkHours);
    buttonsRow->addWidget(m_buttonCalendar);
    buttonsRow->addStretch(1);
    workLayout->addLayout(buttonsRow);
    // With the calendars window in use, every calendar is edited there.
    for (QWidget *sheetOpener : std::initializer_list<QWidget *>{m_labelWorkingAndTime, m_buttonWorkHours, m_buttonCalendar})
        sheetOpener->setHidden(ApplicationInfo::useNewCalendars());
    m_expandedViewWork->setContentView(work);
    sections->addWidget(m_expandedViewWork);
    sections->addStretch(1);

    const QFont font = AppFonts::SFProTextLight13();
    for (QLabel *label : {m_labelTitle, m_labelDay, m_labelDayH, m_labelEndDate, m_labelCurrency,
                          m_labelPlanningDirection, m_labelStartDate, m_labelTotalCost, m_labelWorkingAndTime,
                          m_labelTimeOptions, m_labelDurationAndEffortTimeUnits}) {
        label->setFont(font);
        paint(label, "ControlViewType1FontColor");
    }
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_comboBoxCurrency, m_datePickerStart, m_datePickerEnd, m_buttonDirectionFixedStart,
             m_buttonDirectionFixedEnd, m_radioButtonDateOnly, m_radioButtonDateAndTime,
             m_textFieldTitleProject, m_textFieldECDay, m_textFieldTotalCost}) {
        control->setFont(font);
    }

    QStringList unitTitles;
    for (const char *title : kUnitTitles)
        unitTitles.append(TQLocalized::string(QString::fromLatin1(title)));
    m_multiSelectSegmentView->setIsEqualParts(true);
    m_multiSelectSegmentView->setItems(unitTitles);
    m_multiSelectSegmentView->setSelectBlock([this](int index) {
        VLDocument *doc = document();
        if (!doc || !doc->projectSettings())
            return;
        doc->projectSettings()->setDurationAndEffortFormat(index + 1, true);
        doc->updateChangeCount(VLDocument::kChangeDone);
    });
    m_multiSelectSegmentView->setDeselectBlock([this](int index) {
        VLDocument *doc = document();
        if (!doc || !doc->projectSettings())
            return;
        doc->projectSettings()->setDurationAndEffortFormat(index + 1, false);
        doc->updateChangeCount(VLDocument::kChangeDone);
    });

    connect(m_buttonDirectionFixedStart, &QAbstractButton::clicked, this, [this] { changeDirection(0); });
    connect(m_buttonDirectionFixedEnd, &QAbstractButton::clicked, this, [this] { changeDirection(1); });
    connect(m_radioButtonDateOnly, &QAbstractButton::clicked, this, [this] { actionDayOfDay(false); });
    connect(m_radioButtonDateAndTime, &QAbstractButton::clicked, this, [this] { actionDayOfDay(true); });
    connect(m_buttonWorkHours, &QPushButton::clicked, this, &ProjectInspectorController::actionButtonWorkHours);
    connect(m_buttonCalendar, &QPushButton::clicked, this, &ProjectInspectorController::actionButtonCalendar);
    connect(m_textFieldTitleProject, &QLineEdit::editingFinished, this,
            [this] { controlTextDidEndEditing(m_textFieldTitleProject); });
    connect(m_textFieldECDay, &QLineEdit::editingFinished, this,
            [this] { controlTextDidEndEditing(m_textFieldECDay); });
    // Only digits and points survive typing (the locale's decimal separator too); the number is read
    // when the edit ends.
    connect(m_textFieldECDay, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString separator = DateLib::locale().decimalPoint();
        QString kept;
        for (QChar c : text)
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || separator == c)
                kept.append(c);
        if (kept != text) {
            const int cursor = m_textFieldECDay->cursorPosition() - int(text.size() - kept.size());
            m_textFieldECDay->setText(kept);
            m_textFieldECDay->setCursorPosition(std::max(0, cursor));
            // setText counts as no edit: what is left is still the user's, for the end of the edit to store.
            m_textFieldECDay->setModified(true);
        }
    });
    connect(m_comboBoxCurrency, &QComboBox::activated, this, &ProjectInspectorController::chooseCurrency);
    connect(m_comboBoxCurrency, &LMComboBox::popupAboutToShow, this, [this] { settleCurrencyRows(true); });
    m_textFieldECDay->installEventFilter(this);
    m_multiSelectSegmentView->installEventFilter(this);
    m_textFieldTitleProject->installEventFilter(this);
    m_datePickerStart->setDelegate(this);
    m_datePickerEnd->setDelegate(this);
    for (TFDatePicker *picker : {m_datePickerStart, m_datePickerEnd}) {
        connect(picker, &TFDatePicker::typedDateRefused, this, [this](const QString &reason) {
            refuseDate(reason);
        });
    }
}

void ProjectInspectorController::localizable()
{
    auto text = [](const char *key) { return TQLocalized::string(QString::fromLatin1(key)); };
    m_labelTitle->setText(text("Title"));
    m_labelPlanningDirection->setText(text("Direction"));
    m_buttonDirectionFixedStart->setText(text("Forward"));
    m_buttonDirectionFixedEnd->setText(text("Backward"));
    m_labelStartDate->setText(text("Start Date"));
    m_labelEndDate->setText(text("End Date"));
    m_labelTotalCost->setText(text("Total Cost"));
    m_labelCurrency->setText(text("Currency"));
    m_expandedViewDataPresets->labelHeaderTitle()->setText(text("Data presets"));
    m_expandedViewFormats->labelHeaderTitle()->setText(text("Formats"));
    m_expandedViewWork->labelHeaderTitle()->setText(text("Work"));
    m_labelDay->setText(QStringLiteral("1 %1 =").arg(text("day")));
    m_labelDayH->setText(text("hours"));
    m_labelTimeOptions->setText(text("Time options"));
    m_labelWorkingAndTime->setText(text("Work days and hours"));
    m_labelDurationAndEffortTimeUnits->setText(text("Duration and effort time units"));
    m_radioButtonDateOnly->setText(text("Date only"));
    m_radioButtonDateAndTime->setText(text("Date and time"));
    m_buttonWorkHours->setText(text("Work Hours"));
    m_buttonCalendar->setText(text("Calendar"));
}

QString ProjectInspectorController::hoursText(double hours)
{
    // "0.#": one fractional digit at most, none for a whole number.
    const double rounded = std::round(hours * 10.0) / 10.0;
    const QLocale locale = DateLib::locale();
    QString text = locale.toString(rounded, 'f', 1);
    if (text.endsWith(locale.decimalPoint() + QLatin1Char('0')))
        text.chop(1 + locale.decimalPoint().size());
    return text;
}

// ---- appearing and disappearing ----

void ProjectInspectorController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    loadCurrencies();
    startValue();
    addNotification();
    addObservers();
    for (QWidget *control : findChildren<QWidget *>())
        if (control != m_datePickerStart && control != m_datePickerEnd)
            control->setEnabled(true);
    directionViewsSettings();
}

void ProjectInspectorController::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hide of the whole window keeps the pane shown in its tab.
    if (event->spontaneous())
        return;
    m_shown = false;
    removeNotifications();
    removeObservers();
}

void ProjectInspectorController::addNotification()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    for (const char *name : kRefreshingNotifications)
        center.addObserver(this, QString::fromLatin1(name), [this](const Notification &notification) {
            // Another window's undo must not have this one add up its whole plan's cost.
            if (!notification.isForDocument(document()))
                return;
            startValue();
            // An undo may have put another project or other settings in place: observe the present ones.
            addObservers();
        });
    for (const char *name : kCostNotifications)
        center.addObserver(this, QString::fromLatin1(name), [this](const Notification &notification) {
            if (notification.isForDocument(document()))
                showTotalCostSoon();
        });
}

void ProjectInspectorController::showTotalCostSoon()
{
    // A pass or a bulk edit posts many of these: the whole plan is added up once, when it is over.
    if (m_totalCostDue)
        return;
    m_totalCostDue = true;
    QTimer::singleShot(0, this, [this] {
        m_totalCostDue = false;
        VLDocument *doc = document();
        if (m_shown && doc && doc->project())
            m_textFieldTotalCost->setText(doc->project()->totalCostString());
    });
}

void ProjectInspectorController::removeNotifications()
{
    NotificationCenter::defaultCenter().removeObserver(static_cast<QObject *>(this));
}

void ProjectInspectorController::addObservers()
{
    removeObservers();
    VLDocument *doc = document();
    // The dates move with the direction and with every change of the plan's items, whichever view,
    // pass or command made it.
    if (Project *project = doc ? doc->project() : nullptr) {
        m_observedProject = project;
        for (const char *key : kProjectKeys)
            project->addSafeObserverWithObserver(this, QString::fromLatin1(key), ObservingOptions::New,
                                                 [this](const ObservedChange &) {
                                                     showProjectDates();
                                                     directionViewsSettings();
                                                 });
    }
    ProjectSettings *settings = doc ? doc->projectSettings() : nullptr;
    if (!settings)
        return;
    m_observedSettings = settings;
    settings->addSafeObserverWithObserver(this, QStringLiteral("timeOfDay"), ObservingOptions::New,
                                          [this](const ObservedChange &) { applyTimeOfDayToPickers(false); });
    settings->addSafeObserverWithObserver(this, QStringLiteral("effortUnitConversions"), ObservingOptions::New,
                                          [this](const ObservedChange &) { loadDataEffort(); });
}

void ProjectInspectorController::removeObservers()
{
    // Only the document's present project and settings can still hold the registrations; older ones
    // took theirs with them.
    VLDocument *doc = document();
    if (Project *project = doc ? doc->project() : nullptr; project && project == m_observedProject) {
        for (const char *key : kProjectKeys)
            project->removeSafeObserverWithObserver(this, QString::fromLatin1(key));
    }
    m_observedProject = nullptr;
    ProjectSettings *settings = doc ? doc->projectSettings() : nullptr;
    if (settings && settings == m_observedSettings) {
        settings->removeSafeObserverWithObserver(this, QStringLiteral("timeOfDay"));
        settings->removeSafeObserverWithObserver(this, QStringLiteral("effortUnitConversions"));
    }
    m_observedSettings = nullptr;
}

void ProjectInspectorController::applyTimeOfDayToPickers(bool withSeconds)
{
    VLDocument *doc = document();
    const ProjectSettings *settings = doc ? doc->projectSettings() : nullptr;
    if (!settings)
        return;
    unsigned elements = YearMonthDayDatePickerElementFlag;
    if (settings->timeOfDay())
        elements |= withSeconds ? HourMinuteSecondDatePickerElementFlag : HourMinuteDatePickerElementFlag;
    m_datePickerStart->setDatePickerElements(elements);
    m_datePickerEnd->setDatePickerElements(m_datePickerStart->datePickerElements());
}

// ---- refresh ----

void ProjectInspectorController::setTitleProject(const QString &title)
{
    m_textFieldTitleProject->setText(title);
}

void ProjectInspectorController::startValue()
{
    VLDocument *doc = document();
    Project *project = doc ? doc->project() : nullptr;
    if (!project)
        return;
    m_isChangeDate = false;
    m_expandedViewDataPresets->blockSetKey(QStringLiteral("ShowSectionDataPresets"));
    m_expandedViewFormats->blockSetKey(QStringLiteral("ShowSectionFormats"));
    m_expandedViewWork->blockSetKey(QStringLiteral("ShowSectionWork"));
    applyTimeOfDayToPickers(true);
    showProjectDates();
    m_isChangeDate = true;
    loadDataEffort();
    m_textFieldTitleProject->setText(project->title());
    m_textFieldTotalCost->setText(project->totalCostString());
    paint(m_labelTotalCost, "ControlViewType1FontDisableColor");
    directionViewsSettings();

    const ProjectSettings *settings = doc->projectSettings();
    if (!settings)
        return;
    m_radioButtonDateOnly->setChecked(!settings->timeOfDay());
    m_radioButtonDateAndTime->setChecked(settings->timeOfDay());
    for (int unit = 1; unit <= 6; ++unit) {
        if (settings->durationFormat().value(unit, false))
            m_multiSelectSegmentView->selectSegment(unit - 1);
        else
            m_multiSelectSegmentView->deselectSegment(unit - 1);
    }
    const int row = int(m_sortedKeys.indexOf(settings->currency().ISOcode()));
    if (row >= 0)
        m_comboBoxCurrency->setCurrentIndex(row);
    settleCurrencyRows(false);
}

void ProjectInspectorController::directionViewsSettings()
{
    VLDocument *doc = document();
    const Project *project = doc ? doc->project() : nullptr;
    if (!project)
        return;
    const bool forward = project->direction() == 0;
    m_buttonDirectionFixedStart->setChecked(forward);
    m_buttonDirectionFixedEnd->setChecked(!forward);
    m_datePickerStart->setEnabled(forward);
    m_datePickerEnd->setEnabled(!forward);
    paint(m_labelStartDate, forward ? "ControlViewType1FontColor" : "ControlViewType1FontDisableColor");
    paint(m_labelEndDate, forward ? "ControlViewType1FontDisableColor" : "ControlViewType1FontColor");
}

void ProjectInspectorController::post(const QString &name, VLDocument *document, bool withObject) const
{
    NotificationCenter::defaultCenter().postNotification(name, QVariant(), withObject ? document : nullptr);
}

// ---- direction and dates ----

void ProjectInspectorController::changeDirection(quint64 direction)
{
    VLDocument *doc = document();
    Project *project = doc ? doc->project() : nullptr;
    post(QStringLiteral("StartLoadingCycle"), doc, false);
    if (project)
        project->direction(direction);
    directionViewsSettings();
    post(QStringLiteral("StopLoadingCycle"), doc, false);
    post(QStringLiteral("PTDirection"), doc);
    m_buttonDirectionFixedStart->setChecked(direction == 0);
    m_buttonDirectionFixedEnd->setChecked(direction != 0);
}

void ProjectInspectorController::datePickerCellValidateProposedDateValue(TFDatePicker *picker, Date &proposed,
                                                                         double &)
{
    if (!m_isChangeDate)
        return;
    placeProjectDate(picker, proposed);
}

void ProjectInspectorController::placeProjectDate(TFDatePicker *picker, Date &proposed)
{
    VLDocument *doc = document();
    Project *project = doc ? doc->project() : nullptr;
    const bool start = picker == m_datePickerStart;
    if (!start && picker != m_datePickerEnd)
        return;
    const OptionalDate current = project ? (start ? project->startDate() : project->endDate()) : OptionalDate();
    if (current && *current == proposed)
        return;
    // Anywhere within the years a plan holds: the whole plan moves with it, so it is never far from it.
    const auto [earliest, latest] = PlanYears::span();
    if (proposed < earliest || latest < proposed) {
        const QLocale locale = DateLib::locale();
        auto day = [&locale](Date date) { return locale.toString(DateLib::toLocal(date).date(), QLocale::ShortFormat); };
        refuseDate(TQLocalized::string(QStringLiteral("%1 lies outside the years of a plan; dates from %2 to %3 can be set"))
                       .arg(day(proposed), day(earliest), day(latest)));
        if (current)
            proposed = *current;
        return;
    }
    post(QStringLiteral("StartLoadingCycle"), doc, false);
    post(QStringLiteral("UndoManagerAddProjectToBuffer"), doc);
    if (project) {
        if (start)
            project->startDate(proposed);
        else
            project->endDate(proposed);
    }
    post(QStringLiteral("UndoManagerMoveBufferProjectToList"), doc);
    post(QStringLiteral("StopLoadingCycle"), doc, false);
    post(start ? QStringLiteral("PTStartDate") : QStringLiteral("PTEndDate"), doc);
    // Re-dating the plan moves the other date as well: both show what the project holds now.
    if (project) {
        if (const OptionalDate taken = start ? project->startDate() : project->endDate())
            proposed = *taken;
    }
    showProjectDates();
}

void ProjectInspectorController::refuseDate(const QString &reason)
{
    if (AlertPanels *panels = ApplicationServices::panels())
        panels->alert(window(), TQLocalized::string(QStringLiteral("The date was not changed")), reason);
}

void ProjectInspectorController::showProjectDates()
{
    VLDocument *doc = document();
    Project *project = doc ? doc->project() : nullptr;
    if (!project)
        return;
    const bool wasChanging = m_isChangeDate;
    m_isChangeDate = false;
    const auto [earliest, latest] = PlanYears::span();
    const struct
    {
        TFDatePicker *picker;
        OptionalDate date;
    } shown[] = {{m_datePickerStart, project->startDate()}, {m_datePickerEnd, project->endDate()}};
    for (const auto &[picker, date] : shown)
        picker->showDateWithin(date, earliest, latest);
    m_isChangeDate = wasChanging;
}

// ---- sheets ----

void ProjectInspectorController::actionButtonWorkHours()
{
    if (VLDocument *doc = document())
        WorkHoursWindowController::openSheet(doc, window());
}

void ProjectInspectorController::actionButtonCalendar()
{
    VLDocument *doc = document();
    if (!doc)
        return;
    if (ApplicationInfo::useNewCalendars())
        TQProjectCalendarsWindowController::openSheet(doc, window());
    else
        CalendarWindowController::openSheet(doc, window());
}

// ---- formats ----

void ProjectInspectorController::loadCurrencies()
{
    const QStringList common = commonCurrencies();
    QStringList rest;
    for (const QString &code : platformCurrencyCodes())
        if (!common.contains(code))
            rest.append(code);
    std::sort(rest.begin(), rest.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_sortedKeys = common + rest;
    const QSignalBlocker blocker(m_comboBoxCurrency);
    m_comboBoxCurrency->clear();
    m_provisionalCurrencyRows.clear();
    for (const QString &code : std::as_const(m_sortedKeys)) {
        bool settled = true;
        m_comboBoxCurrency->addItem(currencyEntry(code, m_comboBoxCurrency->font(), false, &settled), code);
        if (!settled)
            m_provisionalCurrencyRows.append(m_comboBoxCurrency->count() - 1);
    }
}

void ProjectInspectorController::settleCurrencyRows(bool all)
{
    const int current = m_comboBoxCurrency->currentIndex();
    for (auto it = m_provisionalCurrencyRows.begin(); it != m_provisionalCurrencyRows.end();) {
        if (!all && *it != current) {
            ++it;
            continue;
        }
        m_comboBoxCurrency->setItemText(*it, currencyEntryText(m_sortedKeys.at(*it), m_comboBoxCurrency->font()));
        it = m_provisionalCurrencyRows.erase(it);
    }
}

void ProjectInspectorController::chooseCurrency(int row)
{
    if (row < 0 || row >= m_sortedKeys.size())
        return;
    VLDocument *doc = document();
    ProjectSettings *settings = doc ? doc->projectSettings() : nullptr;
    if (!settings)
        return;
    const QString &code = m_sortedKeys.at(row);
    if (code == settings->currency().ISOcode())
        return;
    settings->setCurrency(Currency::initWithISOcode(code));
    doc->updateChangeCount(VLDocument::kChangeDone);
    if (doc->project())
        m_textFieldTotalCost->setText(doc->project()->totalCostString());
    post(QStringLiteral("PTFormatsCurrency"), doc);
}

void ProjectInspectorController::loadDataEffort()
{
    VLDocument *doc = document();
    const ProjectSettings *settings = doc ? doc->projectSettings() : nullptr;
    m_dataDictionary = settings ? settings->effortUnitConversions() : ProjectSettings::UnitConversions();
    m_textFieldECDay->setText(hoursText(m_dataDictionary.value(kDayUnit) / kHour));
}

void ProjectInspectorController::actionDayOfDay(bool dateAndTime)
{
    VLDocument *doc = document();
    m_radioButtonDateAndTime->setChecked(dateAndTime);
    m_radioButtonDateOnly->setChecked(!dateAndTime);
    // The option already on is no change: the document stays as it was.
    if (doc && doc->projectSettings() && doc->projectSettings()->timeOfDay() != dateAndTime)
        doc->projectSettings()->setTimeOfDay(dateAndTime);
}

void ProjectInspectorController::effortPlus()
{
    stepHours(1.0);
}

void ProjectInspectorController::effortMinus()
{
    stepHours(-1.0);
}

void ProjectInspectorController::stepHours(double step)
{
    const float value = float(hoursTyped(m_textFieldECDay->text()).value_or(0.0));
    // The step shows where it lands; ending the edit at once then brings it within a day's bounds.
    const double stepped = std::max(0.0, double(value + float(step)));
    m_textFieldECDay->setText(DateLib::locale().toString(stepped, 'f', 6));
    m_textFieldECDay->setModified(true);
    controlTextDidEndEditing(m_textFieldECDay);
}

bool ProjectInspectorController::eventFilter(QObject *watched, QEvent *event)
{
    // The segments are laid out over the control's width when they are set: again at each new width.
    if (watched == m_multiSelectSegmentView && event->type() == QEvent::Resize)
        m_multiSelectSegmentView->setItems(m_multiSelectSegmentView->items());
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (keyEvent && (watched == m_textFieldECDay || watched == m_textFieldTitleProject)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // The field keeps the arrows: the window's Move Up and Move Down are for the views.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            if (watched == m_textFieldECDay) {
                if (key == Qt::Key_Up)
                    effortPlus();
                else
                    effortMinus();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ProjectInspectorController::controlTextDidEndEditing(QLineEdit *field)
{
    // editingFinished comes again when an alert takes the focus away, and at every loss of focus:
    // only an edit the user made counts.
    if (m_endingEdit || !field->isModified())
        return;
    field->setModified(false);
    m_endingEdit = true;
    VLDocument *doc = document();
    // Fresh from the settings: an undo or another window may have changed them since the pane showed.
    if (const ProjectSettings *settings = doc ? doc->projectSettings() : nullptr)
        m_dataDictionary = settings->effortUnitConversions();
    if (field == m_textFieldTitleProject)
        titleDidEndEditing(doc);
    else if (field == m_textFieldECDay)
        hoursDidEndEditing(doc);
    post(QStringLiteral("PTEffortConversion"), doc);
    saveEffort(doc);
    m_endingEdit = false;
}

void ProjectInspectorController::titleDidEndEditing(VLDocument *doc)
{
    if (!doc || !doc->project())
        return;
    const QString typed = m_textFieldTitleProject->text();
    if (PackageRename::isSavedDocument(doc)) {
        const QString before = doc->fileURL();
        const PackageRename::Result result = PackageRename::renamePackage(doc, typed);
        if (result.outcome == PackageRename::Outcome::Refused || result.outcome == PackageRename::Outcome::Failed) {
            if (AlertPanels *panels = ApplicationServices::panels())
                panels->alert(window(), TQLocalized::string(QStringLiteral("The project keeps its name")), result.error);
        }
        if (result.outcome == PackageRename::Outcome::Renamed) {
            if (ApplicationServices *application = ApplicationServices::shared())
                application->documentMoved(before, doc->fileURL());
        }
        startValue();
        if (WindowServices *window = WindowServices::of(doc))
            window->synchronizeWindowTitle();
    } else if (!typed.isEmpty()) {
        doc->setDisplayName(typed);
        if (WindowServices *window = WindowServices::of(doc))
            window->synchronizeWindowTitle();
        setTitleProject(doc->project()->title());
    } else {
        setTitleProject(doc->project()->title());
    }
    post(QStringLiteral("PTTitle"), doc);
}

std::optional<double> ProjectInspectorController::hoursTyped(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (const std::optional<double> read = TypedValues::readTypedNumber(trimmed))
        return read;
    // Several separators survive typing: the number is what the text begins with.
    qsizetype digits = 0;
    while (digits < trimmed.size() && trimmed.at(digits).isDigit())
        ++digits;
    if (digits == 0 && trimmed.size() > 1 && TypedValues::isTypedDecimalSeparator(trimmed.at(0))
        && trimmed.at(1).isDigit())
        digits = 1;
    if (digits == 0)
        return std::nullopt;
    return TypedValues::leadingTypedNumber(trimmed);
}

void ProjectInspectorController::hoursDidEndEditing(VLDocument *)
{
    const QString text = m_textFieldECDay->text().trimmed();
    const std::optional<double> read = hoursTyped(text);
    // A text with no number at all is refused rather than read as nothing: emptying the field by
    // mistake would otherwise make every day a tenth of an hour, and the store takes no undo step.
    if (!read || !std::isfinite(*read)) {
        m_lastMessage = TQLocalized::string(QStringLiteral("“%1” is not a number of hours.")).arg(text);
        // Shown once the focus has moved: a Tab that ended the edit would otherwise take the tip away
        // at once, and the field would be put back without a word.
        QTimer::singleShot(0, this, [this, message = m_lastMessage] {
            QToolTip::showText(m_textFieldECDay->mapToGlobal(QPoint(0, m_textFieldECDay->height())), message,
                               m_textFieldECDay);
        });
        m_textFieldECDay->setText(hoursText(m_dataDictionary.value(kDayUnit) / kHour));
        return;
    }
    m_lastMessage.clear();
    // A day has from a tenth of an hour to all 24: a number outside takes the nearer bound.
    const double v = std::clamp(*read, kLeastHoursPerDay, kMostHoursPerDay);
    m_textFieldECDay->setText(hoursText(v));
    m_dataDictionary.insert(3, v * kHour);
    m_dataDictionary.insert(4, 5.0 * v * kHour);
    m_dataDictionary.insert(5, 20.0 * v * kHour);
    m_dataDictionary.insert(6, 240.0 * v * kHour);
}

void ProjectInspectorController::saveEffort(VLDocument *doc)
{
    ProjectSettings *settings = doc ? doc->projectSettings() : nullptr;
    if (!settings)
        return;
    // Edits that leave the day as it was (a title edit) store nothing and leave the document as it was.
    if (m_dataDictionary != settings->effortUnitConversions()) {
        settings->setEffortUnitConversions(m_dataDictionary);
        doc->updateChangeCount(VLDocument::kChangeDone);
    }
    post(QStringLiteral("ReloadAllRowsInGanttView"), doc);
}
