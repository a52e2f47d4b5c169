#pragma once

// A forward and backward calculation of plans without people, written apart from the model so that a
// re-date can be checked against it: plain tasks, milestones and groups, relations of the four types
// with lags and leads, every item on one calendar of 8-hour days (08:00-12:00, 13:00-17:00, Monday to
// Friday). Dates are counted in working seconds, where the close of one working piece and the opening of
// the next are the same moment.

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace handcalc {

constexpr double kHour = 3600.0;

// Working seconds since a Monday 00:00, on the local wall clock.
class WorkClock
{
public:
    explicit WorkClock(QDate monday) : m_monday(monday) {}

    double at(const QDateTime &moment) const
    {
        const QDateTime local = moment.toLocalTime();
        const qint64 days = m_monday.daysTo(local.date());
        const qint64 weeks = days >= 0 ? days / 7 : -((-days + 6) / 7);
        const qint64 weekday = days - weeks * 7;
        const double fullDays = double(weeks * 5 + std::min<qint64>(weekday, 5));
        double within = 0.0;
        if (weekday < 5) {
            const double second = local.time().msecsSinceStartOfDay() / 1000.0;
            within = std::clamp(second - 8 * kHour, 0.0, 4 * kHour) + std::clamp(second - 13 * kHour, 0.0, 4 * kHour);
        }
        return fullDays * 8 * kHour + within;
    }

    // The opening moment that lies `seconds` of work after the Monday.
    QDateTime moment(double seconds) const
    {
        const double day = std::floor(seconds / (8 * kHour));
        double within = seconds - day * 8 * kHour;
        const qint64 whole = qint64(day);
        const qint64 weeks = whole >= 0 ? whole / 5 : -((-whole + 4) / 5);
        const QDate date = m_monday.addDays(weeks * 7 + (whole - weeks * 5));
        within += within >= 4 * kHour ? 9 * kHour : 8 * kHour;
        return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(std::llround(within * 1000.0))));
    }

private:
    QDate m_monday;
};

enum class Kind { Task, Milestone, Group };
// The model's numbering of the relation types.
enum Type { FinishToStart = 0, FinishToFinish = 1, StartToFinish = 2, StartToStart = 3 };

struct Item
{
    Kind kind = Kind::Task;
    int parent = -1;
    double length = 0.0; // working seconds; none for milestones and groups
};

struct Link
{
    int from = 0;
    int to = 0;
    int type = FinishToStart;
    double lag = 0.0; // working seconds, negative for a lead
};

// Items listed parents first, each group before its children; a relation runs from an item listed
// earlier to one listed later, never between a group and what it holds.
struct Plan
{
    std::vector<Item> items;
    std::vector<Link> links;
};

struct Span
{
    double start = 0.0;
    double end = 0.0;
};

namespace detail {

// Planning forward: each item as early as its relations and its parent allow. A group spans its
// children; the relations that end at its finish (finish-to-finish, start-to-finish) hold it through
// its length, so its children are held back by the least bound that lets the group end late enough.
class Forward
{
public:
    Forward(const Plan &plan, double projectStart)
        : m_plan(plan), m_start(projectStart), m_spans(plan.items.size()), m_children(plan.items.size())
    {
        for (int i = 0; i < int(plan.items.size()); ++i) {
            if (plan.items[size_t(i)].parent < 0)
                m_top.push_back(i);
            else
                m_children[size_t(plan.items[size_t(i)].parent)].push_back(i);
        }
    }

    std::vector<Span> run()
    {
        placeAll(m_top, m_start);
        return m_spans;
    }

private:
    void placeAll(const std::vector<int> &items, double bound)
    {
        for (int i : items)
            place(i, bound);
    }

    // The bound each relation into `item` puts on its start, at the given length, and on its end.
    void boundsOf(int item, double length, double &start, std::optional<double> &end) const
    {
        for (const Link &link : m_plan.links) {
            if (link.to != item)
                continue;
            const Span &from = m_spans[size_t(link.from)];
            const double source = link.type == FinishToStart || link.type == FinishToFinish ? from.end : from.start;
            if (link.type == FinishToStart || link.type == StartToStart) {
                start = std::max(start, source + link.lag);
            } else {
                const double finish = source + link.lag;
                if (length >= 0)
                    start = std::max(start, finish - length);
                else
                    end = std::max(end.value_or(finish), finish);
            }
        }
    }

    void place(int item, double parentBound)
    {
        const Item &it = m_plan.items[size_t(item)];
        if (it.kind != Kind::Group) {
            const double length = it.kind == Kind::Milestone ? 0.0 : it.length;
            double start = parentBound;
            std::optional<double> unused;
            boundsOf(item, length, start, unused);
            m_spans[size_t(item)] = {start, start + length};
            return;
        }
        double start = parentBound;
        std::optional<double> end;
        boundsOf(item, -1.0, start, end);
        const std::vector<int> &children = m_children[size_t(item)];
        auto spanFrom = [&](double bound) {
            placeAll(children, bound);
            Span span{children.empty() ? bound : m_spans[size_t(children.front())].start,
                      children.empty() ? bound : m_spans[size_t(children.front())].end};
            for (int child : children) {
                span.start = std::min(span.start, m_spans[size_t(child)].start);
                span.end = std::max(span.end, m_spans[size_t(child)].end);
            }
            return span;
        };
        Span span = spanFrom(start);
        if (end && span.end < *end) {
            // The span's end grows with the children's bound: the least bound that reaches, to the second.
            double low = start;
            double high = *end;
            while (high - low > 0.5) {
                const double middle = std::floor((low + high) / 2);
                if (middle <= low)
                    break;
                if (spanFrom(middle).end >= *end)
                    high = middle;
                else
                    low = middle;
            }
            span = spanFrom(high);
        }
        m_spans[size_t(item)] = span;
    }

    const Plan &m_plan;
    double m_start;
    std::vector<Span> m_spans;
    std::vector<std::vector<int>> m_children;
    std::vector<int> m_top;
};

} // namespace detail

inline std::vector<Span> forward(const Plan &plan, double projectStart)
{
    return detail::Forward(plan, projectStart).run();
}

// Planning backward is planning forward on the clock turned round: ends become starts, each relation
// runs the other way (a finish-to-start stays one, finish-to-finish and start-to-start trade places),
// and the outline's order turns round with it.
inline std::vector<Span> backward(const Plan &plan, double projectEnd)
{
    const int count = int(plan.items.size());
    // Reversed listing that still puts each group before its children: the children of every group,
    // and the top level, in reverse order, walked depth first.
    std::vector<std::vector<int>> children(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i)
        children[size_t(plan.items[size_t(i)].parent < 0 ? count : plan.items[size_t(i)].parent)].push_back(i);
    std::vector<int> order;
    std::vector<int> stack(children[size_t(count)].begin(), children[size_t(count)].end());
    while (!stack.empty()) {
        const int item = stack.back();
        stack.pop_back();
        order.push_back(item);
        for (int child : children[size_t(item)])
            stack.push_back(child);
    }
    std::vector<int> newIndex(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        newIndex[size_t(order[size_t(i)])] = i;
    Plan turned;
    for (int old : order) {
        Item item = plan.items[size_t(old)];
        if (item.parent >= 0)
            item.parent = newIndex[size_t(item.parent)];
        turned.items.push_back(item);
    }
    for (const Link &link : plan.links) {
        int type = link.type;
        if (type == FinishToFinish)
            type = StartToStart;
        else if (type == StartToStart)
            type = FinishToFinish;
        turned.links.push_back({newIndex[size_t(link.to)], newIndex[size_t(link.from)], type, link.lag});
    }
    const std::vector<Span> spans = forward(turned, -projectEnd);
    std::vector<Span> result(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Span &span = spans[size_t(newIndex[size_t(i)])];
        result[size_t(i)] = {-span.end, -span.start};
    }
    return result;
}

} // namespace handcalc
