/*
 * Decides for each relation whether a connector is drawn, works out its two ends from the row and
 * bar frames, and has an ArrowOrganizer hold the path. Redraws and change notices pass through
 * reBuildArrowIn, which compares the rows spanned with the view window: a connector reaching it
 * goes on to reBuildArrow, another is set aside in DeferredConnectors. routeDeferred later takes
 * out those a window reaches and routes them. m_arrows and m_deferred are both keyed by relation
 * identifier, and one identifier may be in both, in one or in neither. Bar frames must be set
 * before anything is routed, and notices arrive once addNotifications has run.
 */
#include "chart/connectors/ConnectionOrganizer.h"

#include "chart/connectors/ArrowView.h"
#include "chart/bars/ChartBarFrames.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/NotificationCenter.h"
#include "model/CriticalPaths.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"
#include "appearance/AppColors.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// The width of a plain connector; reBuildArrow doubles it to 1.0 for one on a shown critical path.
constexpr double kArrowLineWidth = 0.5;

bool startsAtStart(quint64 type) { return type == 2 || type == 3; } // SF, SS leave the predecessor's start
bool endsAtFinish(quint64 type) { return type == 1 || type == 2; }  // FF, SF reach the successor's finish

} // namespace

ConnectionOrganizer::ConnectionOrganizer(VLDocument *document, QObject *parent) : QObject(parent), m_document(document)
{
}

ConnectionOrganizer::~ConnectionOrganizer()
{
    // The observers' lambdas capture this object, so they must be gone before it is.
    removeNotifications();
}

void ConnectionOrganizer::addNotifications()
{
    // Asked again (a pane shown once more) it observes once, not once per ask.
    removeNotifications();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("RefreshLockAllDrawNotifications"),
                       [this](const Notification &n) { refreshLockAllDrawNotificationFired(n); });
    center.addObserver(this, QStringLiteral("ChangeRelation"),
                       [this](const Notification &n) { relationChangedNotificationFired(n); });
    center.addObserver(this, QStringLiteral("RemoveRelation"),
                       [this](const Notification &n) { relationRemovedNotificationFired(n); });
}

void ConnectionOrganizer::removeNotifications()
{
    // Takes away the observers registered under this object in one call, which is what lets
    // addNotifications start afresh without keeping count of them.
    NotificationCenter::defaultCenter().removeObserver(static_cast<QObject *>(this));
}

double ConnectionOrganizer::rowHeight() const
{
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    return settings ? double(settings->verticalScale()) : double(ProjectSettings::kDefaultVerticalScale);
}

bool ConnectionOrganizer::isDrawable(const Relation *relation) const
{
    // The temporary relation has no connector of its own here; reBuildArrow and endsFor refuse it
    // by the same test.
    if (!relation || relation->uniqueID() == Relation::kTemporaryID || !m_frames)
        return false;
    // A task without a row counts as a zero frame.
    const QRectF from = m_frames->rowFrameForTask(relation->from());
    const QRectF to = m_frames->rowFrameForTask(relation->to());
    // Two rows at the same y count as one line, so a relation between tasks sharing a row is not
    // drawn. endsFor applies the same condition and has to be changed together with this one.
    return from.height() > 0.0 && to.height() > 0.0 && from.y() != to.y();
}

// Gathers what depends on the document and the appearance but not on a relation, so that a pass
// over thousands of relations asks for it once. The critical colour stays unset while critical
// paths are switched off; criticalShown guards its use.
ConnectionOrganizer::Style ConnectionOrganizer::currentStyle() const
{
    Style style;
    style.plain = AppColors::isDarkAppearance() ? AppColors::ConnectArrowColorDark().toQColor()
                                                : AppColors::ConnectArrowColorAqua().toQColor();
    style.rowHeight = rowHeight();
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    if (settings && settings->criticalPath() && settings->criticalPath()->enabled()) {
        style.criticalShown = true;
        style.critical = settings->criticalPath()->color().toQColor();
    }
    return style;
}

// The kind is two bits: 1 stands for the finish side, 2 for the lower edge, so 3 is the finish
// side from below. A task that cannot be found is treated as an ordinary one.
QPointF ConnectionOrganizer::incomingPoint(qint64 taskID, int kind, const QRectF &row, double rowHeight) const
{
    const QRectF bar = m_frames ? m_frames->barFrameForTask(taskID) : QRectF();
    const Project *project = m_document ? m_document->project() : nullptr;
    const TaskProtocolMTG *task = project ? project->taskFromID(taskID) : nullptr;
    const int taskKind = task ? task->taskType() : kTaskKind;
    const double height = row.height();
    const bool finish = kind == 1 || kind == 3;
    const bool lower = kind == 2 || kind == 3;
    if (taskKind == kMileStoneKind) {
        // A milestone is met at the middle of its width, on a square of 8/10 of the row height
        // centred in the row. With a row from 100 to 130 and a row height of 30 the side is 24,
        // giving y = 103 for the upper edge and 127 for the lower.
        const double side = rowHeight * 8.0 / 10.0;
        const double y = lower ? row.top() + height - (height - side) / 2.0 : row.top() + height / 2.0 - side / 2.0;
        return QPointF(bar.center().x(), y);
    }
    // Keeps the entry point inside the bar: in a row 30 high a bar 16 wide is entered 2 from its
    // side, one 200 wide 15 from it. A group is entered at its left side even when the relation
    // reaches the finish.
    const double inset = bar.width() < height ? bar.width() / 8.0 : height / 2.0;
    const double x = (finish && taskKind != kGroupKind) ? bar.right() - inset : bar.left() + inset;
    return QPointF(x, lower ? row.top() + 0.8 * height : bar.top());
}

// Computes where the connector leaves the predecessor and where it meets the successor. It returns
// nothing when the relation cannot be drawn, which reBuildArrow takes as the order to hide a
// connector shown before.
std::optional<ConnectionOrganizer::Ends> ConnectionOrganizer::endsFor(const Relation *relation,
                                                                      const Style &style) const
{
    if (!relation || relation->uniqueID() == Relation::kTemporaryID || !m_frames)
        return std::nullopt;
    Ends ends;
    ends.row = m_frames->rowFrameForTask(relation->from());
    const QRectF successorRow = m_frames->rowFrameForTask(relation->to());
    // A task without a row counts as a zero frame: nothing to draw.
    if (!(ends.row.height() > 0.0 && successorRow.height() > 0.0 && ends.row.y() != successorRow.y()))
        return std::nullopt;
    const Project *project = m_document->project();
    const TaskProtocolMTG *predecessor = project ? project->taskFromID(relation->from()) : nullptr;
    const QRectF bar = m_frames->barFrameForTask(relation->from());
    const quint64 type = relation->typeOfRelation();
    // The line starts 2 inside the bar's edge, at half the height of the predecessor's row.
    double x = startsAtStart(type) ? bar.left() + 2.0 : bar.right() - 2.0;
    if (predecessor && predecessor->taskType() == kMileStoneKind) {
        // A milestone's symbol is narrower than what the bar frame gives, so the start moves
        // inwards by half its side: with a row height of 30 that is 12, to the right from the
        // start and to the left from the finish.
        const double halfSide = style.rowHeight * 8.0 / 10.0 / 2.0;
        x += startsAtStart(type) ? halfSide : -halfSide;
    }
    ends.start = QPointF(x, ends.row.y() + 0.5 * ends.row.height());
    const bool above = ends.row.y() < successorRow.y();
    // The connector enters the successor from the side the predecessor lies on: an FF relation
    // (type 1) whose predecessor is further down gives 1 + 2 = 3, the finish side at the lower
    // edge.
    const int kind = (endsAtFinish(type) ? 1 : 0) + (above ? 0 : 2);
    ends.end = incomingPoint(relation->to(), kind, successorRow, style.rowHeight);
    ends.startType = startsAtStart(type) ? 0 : 1;
    return ends;
}

void ConnectionOrganizer::reBuildArrowDueToRelation(const Relation *relation)
{
    // One already waiting is routed with whatever changed once it comes into view.
    if (!relation || isDeferred(relation->uniqueID()))
        return;
    reBuildArrowIn(relation, currentStyle(), viewWindow());
}

std::optional<std::pair<double, double>> ConnectionOrganizer::spanOf(const Relation *relation) const
{
    const QRectF from = m_frames->rowFrameForTask(relation->from());
    const QRectF to = m_frames->rowFrameForTask(relation->to());
    if (!(from.height() > 0.0 && to.height() > 0.0))
        return std::nullopt;
    return std::make_pair(std::min(from.top(), to.top()), std::max(from.bottom(), to.bottom()));
}

// Chooses between routing now and waiting. The test uses vertical extent alone, so scrolling
// sideways makes no difference to what waits.
bool ConnectionOrganizer::reBuildArrowIn(const Relation *relation, const Style &style, const QRectF &window,
                                         bool rowsKept)
{
    // Without a window everything counts as in view. Unusable input goes the same way, because
    // reBuildArrow turns it down itself and answers false.
    if (window.isNull() || !relation || relation->uniqueID() == Relation::kTemporaryID || !m_frames)
        return reBuildArrow(relation, style);
    const qint64 id = relation->uniqueID();
    const auto found = m_arrows.constFind(id);
    const bool shown = found != m_arrows.constEnd() && (*found)->isShown();
    std::optional<std::pair<double, double>> span;
    if (shown) {
        // A connector still shown where its rows were before waits only when that place is out of
        // view too.
        const ArrowOrganizer::Sources &old = (*found)->sources;
        // The rows come from the sources the connector was last routed with, not from the present
        // frames, since that is where its path still lies on screen.
        span = std::make_pair(std::min(old.fromRow.top(), old.toRow.top()),
                              std::max(old.fromRow.bottom(), old.toRow.bottom()));
        if (!rowsKept) {
            const std::optional<std::pair<double, double>> now = spanOf(relation);
            if (!now)
                return reBuildArrow(relation, style);
            // Covers the old and the new place together. Routed over 100 to 160 and now at 900 to
            // 960, the span is 100 to 960, so a window from 0 to 200 has it routed at once and no
            // outdated path stays in view.
            span = std::make_pair(std::min(span->first, now->first), std::max(span->second, now->second));
        }
    } else {
        span = spanOf(relation);
        // With an end that has no row there is nothing to wait for; reBuildArrow hides a connector
        // left from before.
        if (!span)
            return reBuildArrow(relation, style);
    }
    // Touching the window's edge counts as reaching it, as it does in takeReaching. If the two
    // tests differed, a connector could be set aside here and taken out by the next look at the
    // same window.
    if (span->second >= window.top() && span->first <= window.bottom())
        return reBuildArrow(relation, style);
    defer(id, *span);
    // A connector set aside keeps its entry and its old path, so the answer is true for one that
    // has been routed before and false for one that never was.
    return found != m_arrows.constEnd();
}

// Turns a height into a band number: y = 300 lies in band 1. The negated comparison sends negative
// values and NaN to band 0, and the bound is tested before the conversion so that a huge or
// infinite y cannot overflow the integer.
qint64 DeferredConnectors::bandOf(double y)
{
    if (!(y > 0.0))
        return 0;
    return y >= double(kLastBand) * kBandHeight ? kLastBand : qint64(y / kBandHeight);
}

DeferredConnectors::Bands DeferredConnectors::bandsOf(const Span &span)
{
    return {bandOf(std::min(span.first, span.second)), bandOf(std::max(span.first, span.second))};
}

void DeferredConnectors::list(qint64 id, const Span &span)
{
    // Spans over nine bands or more go to the wide list as a single entry, so one very long
    // connector does not fill band after band.
    const Bands bands = bandsOf(span);
    if (bands.wide()) {
        m_wide.push_back(id);
        ++m_entries;
        return;
    }
    // The band table grows to the highest band in use; bandOf limits it to 4096 bands.
    if (size_t(bands.last) >= m_bands.size())
        m_bands.resize(size_t(bands.last) + 1);
    for (qint64 band = bands.first; band <= bands.last; ++band) {
        m_bands[size_t(band)].push_back(id);
        ++m_entries;
    }
}

// Rebuilds the lists from the flags and spans, which hold the truth about who waits; the lists are
// merely an index to them. Hashed identifiers are not listed, so they play no part.
void DeferredConnectors::relist()
{
    for (std::vector<qint64> &band : m_bands)
        band.clear();
    m_wide.clear();
    m_entries = 0;
    for (size_t id = 0; id < m_flags.size(); ++id) {
        if (m_flags[id])
            list(qint64(id), m_spans[id]);
    }
}

// Sets an identifier aside or replaces the span of one already waiting. An identifier lives either
// in the flat arrays or in the hash, never in both, and is counted once however often it is
// inserted.
void DeferredConnectors::insert(qint64 id, Span span, size_t room)
{
    if (id >= 0 && size_t(id) >= m_flags.size() && size_t(id) < room) {
        // Doubling keeps repeated growth cheap, within the room given: with 11 slots in use,
        // identifier 11 extends the arrays to 22, not 12.
        const size_t size = std::min(room, std::max(size_t(id) + 1, 2 * m_flags.size()));
        const size_t oldSize = m_flags.size();
        m_flags.resize(size, 0);
        m_spans.resize(size);
        // Those hashed so far that the arrays now cover move over.
        for (auto it = m_overflow.begin(); it != m_overflow.end();) {
            if (it.key() >= qint64(oldSize) && it.key() < qint64(size)) {
                // Those moving over were counted when they were hashed, so the count stays. This
                // has to happen before the flag of the new identifier is looked at, or one moved
                // from the hash would be counted twice.
                m_flags[size_t(it.key())] = 1;
                m_spans[size_t(it.key())] = it.value();
                list(it.key(), it.value());
                it = m_overflow.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (id >= 0 && id < qint64(m_flags.size())) {
        // Must be worked out before the flag and the span are overwritten below, because it
        // compares the old span's bands with the new ones.
        const size_t at = size_t(id);
        // Set aside again over the same bands, it is listed there already.
        const bool listed = m_flags[at] && bandsOf(m_spans[at]) == bandsOf(span);
        if (!m_flags[at]) {
            m_flags[at] = 1;
            ++m_count;
        }
        // Stored ahead of any listing, since relist reads flags and spans and thereby lists this
        // identifier too.
        m_spans[at] = span;
        if (listed)
            return;
        // Set aside and taken back again and again between paints, an identifier leaves entries
        // behind: the bands are listed afresh before they outgrow what waits by far.
        if (m_entries > 4 * size_t(m_count) + 4096)
            relist();
        else
            list(id, span);
        return;
    }
    if (!m_overflow.contains(id))
        ++m_count;
    m_overflow.insert(id, span);
}

void DeferredConnectors::remove(qint64 id)
{
    if (id >= 0 && id < qint64(m_flags.size())) {
        if (m_flags[size_t(id)]) {
            m_flags[size_t(id)] = 0;
            --m_count;
        }
        // Its entries go when their bands are next looked through.
        return;
    }
    if (m_overflow.remove(id))
        --m_count;
}

void DeferredConnectors::clear()
{
    // The flags are zeroed and the arrays keep their size, so the next pass can fill them without
    // growing them again.
    std::fill(m_flags.begin(), m_flags.end(), quint8(0));
    for (std::vector<qint64> &band : m_bands)
        band.clear();
    m_wide.clear();
    m_entries = 0;
    m_overflow.clear();
    m_count = 0;
}

// Takes waiting identifiers out and hands them to the caller, who then has to route them, as they
// are no longer known here. Flat ones are found through the bands, hashed ones by going through
// the whole hash.
QList<qint64> DeferredConnectors::takeReaching(double top, double bottom, bool all)
{
    QList<qint64> taken;
    if (all) {
        for (size_t id = 0; id < m_flags.size(); ++id) {
            if (m_flags[id])
                taken.append(qint64(id));
        }
        for (auto it = m_overflow.cbegin(); it != m_overflow.cend(); ++it)
            taken.append(it.key());
        // All of them are in the list by now, so everything is emptied in one go.
        clear();
        return taken;
    }
    auto reaches = [&](const Span &span) { return span.second >= top && span.first <= bottom; };
    // Keeps the entries still standing for a waiting identifier that does not reach the window.
    auto lookThrough = [&](std::vector<qint64> &ids, auto standing) {
        // Compacts the list in place while reading it. An identifier over bands 1 and 2 that is
        // taken from band 1 has its flag cleared at once, so its entry in band 2 is dropped and it
        // is not taken twice.
        size_t kept = 0;
        for (const qint64 id : ids) {
            const size_t at = size_t(id);
            if (m_flags[at] && standing(m_spans[at])) {
                if (!reaches(m_spans[at])) {
                    ids[kept++] = id;
                    continue;
                }
                m_flags[at] = 0;
                --m_count;
                taken.append(id);
            }
        }
        // Counts off the entries dropped here, both taken and outdated ones, so that insert can
        // judge when the lists have grown too long.
        m_entries -= ids.size() - kept;
        ids.resize(kept);
    };
    if (!m_bands.empty()) {
        // Bands past the end of the table have no entries; a window lying wholly below it skips
        // the loop.
        const qint64 last = std::min(bandOf(std::max(top, bottom)), qint64(m_bands.size()) - 1);
        for (qint64 band = bandOf(std::min(top, bottom)); band <= last; ++band) {
            lookThrough(m_bands[size_t(band)], [&](const Span &span) {
                // An entry stands only while the present span still crosses this band. After a
                // move from band 1 to band 5 the entry in band 1 is dropped, and the one listed in
                // band 5 stands for it.
                const Bands bands = bandsOf(span);
                return !bands.wide() && bands.first <= band && band <= bands.last;
            });
        }
    }
    // Wide spans are not tied to a band, so their list is gone through on every look.
    lookThrough(m_wide, [](const Span &span) { return bandsOf(span).wide(); });
    for (auto it = m_overflow.begin(); it != m_overflow.end();) {
        if (reaches(it.value())) {
            taken.append(it.key());
            --m_count;
            it = m_overflow.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

// Records the connector as waiting, with the rows at which a window has to find it.
void ConnectionOrganizer::defer(qint64 relationID, std::pair<double, double> span)
{
    // Identifiers are handed out from 0 up: arrays a few times the connectors cover them all, and one
    // far beyond stays hashed only.
    const size_t room = 4 * size_t(std::max(m_arrows.size(), m_deferred.size())) + 4096;
    m_deferred.insert(relationID, span, room);
}

void ConnectionOrganizer::undefer(qint64 relationID)
{
    m_deferred.remove(relationID);
}

void ConnectionOrganizer::undeferAll()
{
    m_deferred.clear();
}

QList<qint64> ConnectionOrganizer::routeDeferred(const QRectF &window)
{
    const Project *project = m_document ? m_document->project() : nullptr;
    if (m_deferred.isEmpty() || !project)
        return {};
    // The identifiers are off the waiting list from here on, so each of them has to be settled in
    // the loop below.
    const QList<qint64> due = m_deferred.takeReaching(window.top(), window.bottom(), window.isNull());
    if (due.isEmpty())
        return {};
    // Read after the test for an empty result, so a call that finds nothing due does not pay for
    // the style.
    const Style style = currentStyle();
    const QHash<qint64, Relation *> &relations = project->relations();
    for (qint64 id : due) {
        // The relation may have gone while it waited; its old connector is hidden then. Its
        // identifier is still part of the answer.
        if (const Relation *relation = relations.value(id))
            reBuildArrow(relation, style);
        else if (auto found = m_arrows.find(id); found != m_arrows.end())
            (*found)->removeArrow();
    }
    return due;
}

const QHash<qint64, std::shared_ptr<ArrowOrganizer>> &ConnectionOrganizer::relationsToArrowOrganizers() const
{
    // Whoever reads the connectors (print, tests) sees them routed; the keeper is never made const.
    if (!m_deferred.isEmpty())
        const_cast<ConnectionOrganizer *>(this)->routeDeferred();
    return m_arrows;
}

// Routes a connector, trying the cheap ways first: unchanged sources leave it alone, a common
// vertical move shifts it, unchanged ends keep its path, and only then is a new path made. The
// first three need a connector that is shown, so a hidden one is routed in full.
bool ConnectionOrganizer::reBuildArrow(const Relation *relation, const Style &style)
{
    if (!relation || relation->uniqueID() == Relation::kTemporaryID || !m_frames)
        return false;
    // Whatever the outcome, the present state is dealt with now and the connector need not wait
    // any longer.
    if (!m_deferred.isEmpty())
        undefer(relation->uniqueID());
    auto found = m_arrows.find(relation->uniqueID());
    // Nothing the route is made from changed: the connector stays as it is.
    ArrowOrganizer::Sources sources{m_frames->rowFrameForTask(relation->from()),
                                    m_frames->rowFrameForTask(relation->to()),
                                    m_frames->barFrameForTask(relation->from()),
                                    m_frames->barFrameForTask(relation->to()),
                                    relation->typeOfRelation(),
                                    style.criticalShown && relation->isCriticalPath(),
                                    {}};
    // The colour is part of the sources, so a change of appearance or of the critical colour makes
    // them differ and the connector is drawn anew.
    sources.color = sources.critical ? style.critical : style.plain;
    if (found != m_arrows.end() && (*found)->isShown() && (*found)->sources == sources)
        return true;
    // Both tasks' rows and bars moved up or down together (rows restacked after a collapse or an
    // insertion): the route is the same, shifted.
    if (found != m_arrows.end() && (*found)->isShown() && (*found)->isRouted()) {
        const ArrowOrganizer::Sources &old = (*found)->sources;
        // The predecessor's row gives the distance, and the other three frames must have moved by
        // exactly as much. Rows going from 100 and 160 to 130 and 190 shift the path by 30; if
        // only one of them moves, it is routed again.
        const double dy = sources.fromRow.top() - old.fromRow.top();
        const QPointF by(0.0, dy);
        if (old.type == sources.type && old.critical == sources.critical && old.color == sources.color
            && !old.fromRow.isNull() && !old.toRow.isNull() && old.fromRow.translated(by) == sources.fromRow
            && old.toRow.translated(by) == sources.toRow && old.fromBar.translated(by) == sources.fromBar
            && old.toBar.translated(by) == sources.toBar && std::isfinite(dy)) {
            (*found)->sources = sources;
            (*found)->shiftVertically(dy);
            return true;
        }
    }
    const std::optional<Ends> ends = endsFor(relation, style);
    if (!ends) {
        // Not to be drawn (now): a connector shown before must not stay behind.
        if (found == m_arrows.end())
            return false;
        (*found)->removeArrow();
        // The entry stays in m_arrows though nothing is shown, so it can be used again and still
        // counts as an entry for reDrawAllArrowsConnections.
        return true;
    }
    if (found == m_arrows.end())
        found = m_arrows.insert(relation->uniqueID(), std::make_shared<ArrowOrganizer>(m_document));
    ArrowOrganizer &arrow = **found;
    // Recorded before the ends are compared, so that a connector keeping its path passes the first
    // test on the next call.
    arrow.sources = sources;
    const double width = sources.critical ? 2.0 * kArrowLineWidth : kArrowLineWidth;
    const QColor &color = sources.color;
    // A connector whose ends, width and colour are as before keeps its path.
    if (arrow.isShown() && arrow.sameInputs(ends->start, ends->end, ends->startType, ends->row, width, color))
        return true;
    // Without a view there is no layer to hang from, and the path is given a null parent.
    arrow.setArrowToView(m_view ? m_view->layer() : nullptr, ends->start, ends->end, ends->startType, ends->row,
                         relation->uniqueID(), width, color);
    ++m_routings;
    return true;
}

// Brings the connectors in line with the project's relations, routing those in view and setting
// the others aside.
void ConnectionOrganizer::reDrawAllArrowsConnections()
{
    const Project *project = m_document ? m_document->project() : nullptr;
    if (!project)
        return;
    const QHash<qint64, Relation *> &relations = project->relations();
    const Style style = currentStyle();
    const QRectF window = viewWindow();
    qsizetype kept = 0;
    // Counts the relations that have an entry. Each has its own identifier, so a count equal to
    // the size of m_arrows means that no entry is left over.
    for (const Relation *relation : relations) {
        if (reBuildArrowIn(relation, style, window))
            ++kept;
    }
    // Connectors of relations that are no longer shown go; the others were reused. Only when some
    // entry belongs to no shown relation is the whole map looked through.
    if (kept == m_arrows.size())
        return;
    for (auto it = m_arrows.begin(); it != m_arrows.end();) {
        if (!relations.contains(it.key())) {
            // Taken off the waiting list along with its entry, so routeDeferred does not come back
            // to a relation that has gone.
            undefer(it.key());
            it = m_arrows.erase(it);
        } else
            ++it;
    }
}

void ConnectionOrganizer::reDrawArrowsConnectionsForTasks(const QSet<qint64> &taskIDs)
{
    const Project *project = m_document ? m_document->project() : nullptr;
    if (!project)
        return;
    const Style style = currentStyle();
    const QRectF window = viewWindow();
    const QHash<qint64, Relation *> &shown = project->relations();
    // A relation between two of the tasks is routed once, not once from each end.
    QSet<qint64> routed;
    // Sized on a guess of two relations for each task; the set grows if there are more.
    routed.reserve(taskIDs.size() * 2);
    for (qint64 taskID : taskIDs) {
        const TaskProtocolMTG *task = project->taskFromID(taskID);
        if (!task)
            continue;
        for (qint64 relationID : task->relations()) {
            const Relation *relation = shown.value(relationID);
            if (!relation || routed.contains(relationID))
                continue;
            routed.insert(relationID);
            reBuildArrowIn(relation, style, window);
        }
    }
}

// Passes rowsKept, so a shown connector is tested against the rows it was routed on and its row
// frames need not be asked for unless it is in view. It must not be used after rows have moved,
// because the span would then be the old one.
void ConnectionOrganizer::reDrawArrowsConnectionsForRedatedTasks(const QList<const TaskProtocolMTG *> &tasks)
{
    const Project *project = m_document ? m_document->project() : nullptr;
    if (!project)
        return;
    const Style style = currentStyle();
    const QRectF window = viewWindow();
    const QHash<qint64, Relation *> &shown = project->relations();
    for (const TaskProtocolMTG *task : tasks) {
        if (!task)
            continue;
        for (qint64 relationID : task->relations()) {
            // Its rows are where they were when it was set aside: it still waits for the view.
            if (isDeferred(relationID))
                continue;
            // A relation between two of the tasks is looked at twice; the second time its sources
            // are unchanged and it stays as it is.
            if (const Relation *relation = shown.value(relationID))
                reBuildArrowIn(relation, style, window, true);
        }
    }
}

// Routes a row's connectors at once, without regard to the view window, those leaving the task
// before those reaching it.
void ConnectionOrganizer::reBuildRowConnections(qint64 taskID)
{
    const Project *project = m_document ? m_document->project() : nullptr;
    const TaskProtocolMTG *task = project ? project->taskFromID(taskID) : nullptr;
    if (!task)
        return;
    QList<const Relation *> outgoing;
    QList<const Relation *> incoming;
    for (qint64 relationID : task->relations()) {
        const Relation *relation = project->relationFromID(relationID);
        if (!relation || relation->uniqueID() == Relation::kTemporaryID)
            continue;
        if (relation->from() == taskID)
            outgoing.append(relation);
        else if (relation->to() == taskID)
            incoming.append(relation);
        else
            continue;
        // reBuildArrow reuses a path only while its connector is shown, so all of the row's
        // connectors are taken off before the first is routed again.
        if (auto found = m_arrows.find(relation->uniqueID()); found != m_arrows.end())
            (*found)->removeArrow();
    }
    const Style style = currentStyle();
    for (const Relation *relation : outgoing)
        reBuildArrow(relation, style);
    for (const Relation *relation : incoming)
        reBuildArrow(relation, style);
}

void ConnectionOrganizer::removeArrowsFromInsideHiddenRows()
{
    const Project *project = m_document ? m_document->project() : nullptr;
    if (!project || !m_frames)
        return;
    for (const Relation *relation : project->relations()) {
        // Equal frames mean that both tasks share a row, or that neither has one and both count as
        // zero frames. In either case there is no distance to span.
        if (m_frames->rowFrameForTask(relation->from()) != m_frames->rowFrameForTask(relation->to()))
            continue;
        if (auto found = m_arrows.find(relation->uniqueID()); found != m_arrows.end())
            (*found)->removeArrow();
    }
}

void ConnectionOrganizer::removeAllArrows()
{
    // Anything still waiting would be routed by the next routeDeferred and bring back connectors
    // just removed.
    undeferAll();
    for (const auto &arrow : std::as_const(m_arrows))
        arrow->removeArrow();
}

bool ConnectionOrganizer::dropArrows(qsizetype count)
{
    // Stops at the count or at the end of the map, whichever comes first. With 2500 connectors and
    // a count of 1000, the calls answer true, true and false.
    for (auto it = m_arrows.begin(); count > 0 && it != m_arrows.end(); --count)
        it = m_arrows.erase(it);
    return !m_arrows.isEmpty();
}

// While locked, relation notices are counted but otherwise passed over. Unlocking changes the flag
// alone and does not make up for them.
void ConnectionOrganizer::refreshLockAllDrawNotificationFired(const Notification &notification)
{
    if (notification.isForDocument(m_document))
        m_locked = notification.object.toBool();
}

void ConnectionOrganizer::relationChangedNotificationFired(const Notification &notification)
{
    if (!notification.isForDocument(m_document))
        return;
    // Counted ahead of the lock test, so the number covers notices that lead to no routing.
    ++m_relationNotices;
    if (m_locked || !m_document->project())
        return;
    // A pass names thousands at once: the style and the view are the same for all of them.
    if (notification.namesList()) {
        const QList<qint64> ids = notification.object.value<QList<qint64>>();
        const Style style = currentStyle();
        const QRectF window = viewWindow();
        // Goes straight to reBuildArrowIn with the shared style and window;
        // reBuildArrowDueToRelation would read both again for each identifier.
        for (const qint64 id : ids)
            relationChanged(id, [&](const Relation *relation) { reBuildArrowIn(relation, style, window); });
        return;
    }
    relationChanged(notification.object.toLongLong(),
                    [this](const Relation *relation) { reBuildArrowDueToRelation(relation); });
}

// Holds what a single notice and a list have in common; the caller's rebuild decides where style
// and window come from.
template<typename Rebuild>
void ConnectionOrganizer::relationChanged(qint64 relationID, Rebuild rebuild)
{
    // One waiting for the view is routed, or dropped if gone, when the view reaches it: a pass
    // announces thousands of these.
    if (isDeferred(relationID))
        return;
    const Relation *relation = m_document->project()->relations().value(relationID);
    if (relation) {
        rebuild(relation);
    } else if (auto found = m_arrows.find(relationID); found != m_arrows.end()) {
        // No longer among the shown relations: its connector must not stay as it was.
        undefer(relationID);
        (*found)->removeArrow();
    }
}

// Unlike a change, a removal erases the entry itself. One passed over while locked keeps its entry
// until reDrawAllArrowsConnections finds that its relation has gone.
void ConnectionOrganizer::relationRemovedNotificationFired(const Notification &notification)
{
    if (!notification.isForDocument(m_document))
        return;
    ++m_relationNotices;
    if (m_locked)
        return;
    undefer(notification.object.toLongLong());
    m_arrows.remove(notification.object.toLongLong());
}
