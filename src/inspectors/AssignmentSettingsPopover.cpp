/*
 * Edits the units of one assignment and shows the effort and cost that result. A typed value
 * arrives through unitsDidEndEditing, a button or arrow key through step. Both wrap the model
 * change in StartLoadingCycle and StopLoadingCycle and finish in startValue, which refills the
 * fields from the task. m_shownUnits keeps the text startValue last wrote, so that an untouched
 * field can be told from an edited one.
 */
#include "inspectors/AssignmentSettingsPopover.h"

#include "document/VLDocument.h"
#include "editing/TypedValues.h"
#include "model/NumberFormatterSettings.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/Localized.h"
#include "model/TaskProtocol.h"
#include "appearance/AppFonts.h"
#include "ui/controls/CellSupport.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>

#include <cmath>

namespace {

// Digits a units entry may hold: a work resource's percentage up to 1 000 %, a material's count up to
// the model's 999 999 999.
constexpr int kWorkDigits = 4;
constexpr int kMaterialDigits = 9;

// Counts digits only, so grouping blanks and the percent sign are free: "1 000%" counts as 4.
int digitCount(const QString &text)
{
    int digits = 0;
    for (QChar c : text)
        digits += c.isDigit() ? 1 : 0;
    return digits;
}

} // namespace

ResourceSettingsViewController::ResourceSettingsViewController(VLDocument *document, qint64 taskID,
                                                               qint64 resourceID, QWidget *parent)
    : TablePopover(document, taskID, parent), m_resourceID(resourceID),
      m_labelAssign(new QLabel(TQLocalized::string(QStringLiteral("Assign")), this)),
      m_textFieldAssign(new ValidationTextField(this)),
      m_buttonAssignMinus(new QPushButton(QStringLiteral("−"), this)),
      m_buttonAssignPlus(new QPushButton(QStringLiteral("+"), this)),
      m_labelAssignEffort(new QLabel(TQLocalized::string(QStringLiteral("Assignment Effort")), this)),
      m_textFieldAssignEffort(new QLineEdit(this)),
      m_labelResourceCost(new QLabel(TQLocalized::string(QStringLiteral("Resource Cost")), this)),
      m_textFieldResourceCost(new QLineEdit(this))
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(10);
    layout->addWidget(m_labelAssign, 0, 0);
    layout->addWidget(m_textFieldAssign, 0, 1);
    layout->addWidget(m_buttonAssignMinus, 0, 2);
    layout->addWidget(m_buttonAssignPlus, 0, 3);
    layout->addWidget(m_labelAssignEffort, 1, 0);
    layout->addWidget(m_textFieldAssignEffort, 1, 1, 1, 3);
    layout->addWidget(m_labelResourceCost, 2, 0);
    layout->addWidget(m_textFieldResourceCost, 2, 1, 1, 3);
    for (QPushButton *button : {m_buttonAssignMinus, m_buttonAssignPlus}) {
        button->setFixedSize(24, 22);
        // Clicking a button does not take the keyboard focus out of the units field, so a click by
        // itself does not raise editingFinished.
        button->setFocusPolicy(Qt::NoFocus);
    }
    for (QLineEdit *shown : {m_textFieldAssignEffort, m_textFieldResourceCost})
        shown->setReadOnly(true);
    m_textFieldAssign->setFixedWidth(90);
    for (QWidget *text : {static_cast<QWidget *>(m_labelAssign), static_cast<QWidget *>(m_textFieldAssign),
                          static_cast<QWidget *>(m_labelAssignEffort), static_cast<QWidget *>(m_textFieldAssignEffort),
                          static_cast<QWidget *>(m_labelResourceCost), static_cast<QWidget *>(m_textFieldResourceCost)})
        text->setFont(AppFonts::SFProTextLight13());
    m_textFieldAssign->setVtfDelegate(this);
    m_textFieldAssign->installEventFilter(this);
    m_textFieldAssignEffort->installEventFilter(this);
    m_textFieldResourceCost->installEventFilter(this);
    connect(m_buttonAssignMinus, &QPushButton::clicked, this, &ResourceSettingsViewController::actionButtonAssignMinus);
    connect(m_buttonAssignPlus, &QPushButton::clicked, this, &ResourceSettingsViewController::actionButtonAssignPlus);
    connect(m_textFieldAssign, &QLineEdit::editingFinished, this, &ResourceSettingsViewController::unitsDidEndEditing);
    // Comes last because it writes to the widgets built and configured above.
    startValue();
}

// Rereads everything from the model, which makes it both the initial fill and the way a refused
// entry is undone. If the task, the resource or the settings cannot be found, the fields keep what
// they showed.
void ResourceSettingsViewController::startValue()
{
    VLDocument *document = this->document();
    Project *project = CellSupport::projectOf(document);
    TaskProtocolMTG *task = CellSupport::taskOf(document, taskID());
    const ResourceProtocolGSME *resource = project ? project->resourceFromID(m_resourceID) : nullptr;
    const ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    if (!task || !resource || !settings)
        return;
    // Only the shown value is rounded, the task keeps its own: 99.6 held in the task appears as
    // "100%".
    const double units = std::round(task->resources().value(m_resourceID));
    const QString number = NumberFormatterSettings::formatterGroupSymbol(units, 0, 0);
    const bool work = resource->resourceType() == ResourceProtocolGSME::kWorkResource;
    // The exact text is remembered, percent sign included, because unitsDidEndEditing compares the
    // whole field with it.
    m_shownUnits = work ? number + QStringLiteral("%") : number;
    m_textFieldAssign->setStringValue(m_shownUnits);
    // Only a work resource has an effort row; for the other kind the row is hidden and its text
    // emptied.
    m_labelAssignEffort->setVisible(work);
    m_textFieldAssignEffort->setVisible(work);
    m_textFieldAssignEffort->setEnabled(work);
    const double effort = task->assignmentEffortForResource(m_resourceID);
    m_textFieldAssignEffort->setText(work ? settings->parseEffortNSTimeInterval(effort) : QString());
    auto *costly = const_cast<ResourceProtocolGSME *>(resource);
    m_textFieldResourceCost->setText(settings->currency().stringLikeCostFromDouble(costly->costForTask(taskID())));
    // The effort row may just have appeared or gone, so the popover is fitted to its contents
    // again.
    adjustSize();
}

// Filters a change before the field takes it. Only the first character of the replacement is
// tested, so a pasted "50%" passes on its 5 while "%50" is refused; the full text is parsed when
// the edit ends. A deletion has an empty replacement and skips that test.
bool ResourceSettingsViewController::textFieldShouldChangeTextInRange(ValidationTextField *field, int location,
                                                                      int length, const QString &replacement)
{
    if (!replacement.isEmpty() && !replacement.front().isDigit()
        && !TypedValues::isTypedDecimalSeparator(replacement.front()))
        return false;
    Project *project = CellSupport::projectOf(document());
    const ResourceProtocolGSME *resource = project ? project->resourceFromID(m_resourceID) : nullptr;
    // Without the resource its type is unknown, and with it the digit limit, so the change is let
    // through.
    if (!resource)
        return true;
    // The limit applies to the text as it would become. In "1 000%" exchanging one digit for
    // another leaves 4 and passes, while inserting a digit makes 5 and is refused for a work
    // resource.
    QString proposed = field->acceptedText();
    proposed.replace(location, length, replacement);
    // Digits count, not the blanks that group them or the sign: "1 000%" still takes a correction.
    const int limit = resource->resourceType() == ResourceProtocolGSME::kWorkResource ? kWorkDigits : kMaterialDigits;
    return digitCount(proposed) <= limit;
}

void ResourceSettingsViewController::unitsDidEndEditing()
{
    VLDocument *document = this->document();
    TaskProtocolMTG *task = CellSupport::taskOf(document, taskID());
    // editingFinished comes on Return and again when the focus leaves. After the first, startValue
    // has made the field equal to m_shownUnits, so the second stops here.
    if (!task || m_textFieldAssign->text() == m_shownUnits)
        return;
    QString typed = m_textFieldAssign->text().trimmed();
    if (typed.endsWith(QLatin1Char('%')))
        typed.chop(1);
    // Plain, no-break and narrow no-break spaces can all group digits; with them removed "1 000"
    // is read as 1000.
    typed.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    std::optional<double> read;
    // An entry of nothing, or of a lone "%", leaves the number unset and is refused below instead
    // of counting as zero.
    if (!typed.isEmpty())
        read = TypedValues::readTypedNumber(typed);
    // Zero is a valid entry; only unreadable text and negative numbers are refused.
    if (!read || *read < 0) {
        // The message quotes the typed text, so it has to be built before startValue overwrites
        // the field.
        m_lastMessage = TQLocalized::string(QStringLiteral("“%1” is not a number of units; nothing was changed."))
                            .arg(m_textFieldAssign->text().trimmed());
        QToolTip::showText(m_textFieldAssign->mapToGlobal(QPoint(0, m_textFieldAssign->height())), m_lastMessage,
                           m_textFieldAssign);
        startValue();
        return;
    }
    m_lastMessage.clear();
    const double units = std::round(*read);
    post("StartLoadingCycle", false);
    // The comparison uses the rounded number: typing 50.4 over 50 leaves the task alone, yet
    // TTAssigned is still posted and the field goes back to "50%".
    if (units != task->resources().value(m_resourceID))
        task->setAssignment(units, m_resourceID);
    post("StopLoadingCycle", false);
    post("TTAssigned", true);
    startValue();
}

// Shared by the buttons, which pass 0.0 and announce, and the arrow keys, which pass 1.0 and do
// not post TTAssigned. The amount goes unchanged to the task's own add or minus method. The
// loading cycle is opened and closed even when the task is not found, so the pair stays balanced.
void ResourceSettingsViewController::step(bool up, double amount, bool announce)
{
    TaskProtocolMTG *task = CellSupport::taskOf(document(), taskID());
    post("StartLoadingCycle", false);
    if (task) {
        if (up)
            task->addAssignment(amount, m_resourceID);
        else
            task->minusAssignment(amount, m_resourceID);
    }
    post("StopLoadingCycle", false);
    if (announce)
        post("TTAssigned", true);
    startValue();
}

void ResourceSettingsViewController::actionButtonAssignMinus()
{
    step(false, 0.0, true);
}

void ResourceSettingsViewController::actionButtonAssignPlus()
{
    step(true, 0.0, true);
}

// Up and Down are consumed for whichever object is watched, but only the units field steps; in the
// read-only effort and cost fields they do nothing. All other events go on to TablePopover.
bool ResourceSettingsViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            if (watched == m_textFieldAssign)
                step(key == Qt::Key_Up, 1.0, false);
            return true;
        }
    }
    return TablePopover::eventFilter(watched, event);
}

// The reload runs whichever way the popover closes, as the argument is ignored. The test is needed
// because calling an empty std::function throws.
void ResourceSettingsViewController::popoverWillClose(bool)
{
    if (m_reload)
        m_reload();
}

// The flag decides whether the notification names this document. The loading cycle pair is posted
// without it, TTAssigned with it.
void ResourceSettingsViewController::post(const char *name, bool withObject)
{
    if (withObject)
        CellSupport::post(QString::fromLatin1(name), QVariant(), document());
    else
        CellSupport::post(QString::fromLatin1(name), QVariant(), nullptr);
}
