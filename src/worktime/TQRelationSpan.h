#pragma once

#include <QtGlobal>

// One parsed relation item: the relation type (0 finish-to-start, 1 finish-to-finish, 2 start-to-finish,
// 3 start-to-start), the task number typed and the lag in working seconds (negative for a lead).
class TQRelationSpan
{
public:
    quint64 type() const { return m_type; }
    void setType(quint64 type) { m_type = type; }
    qint64 number() const { return m_number; }
    void setNumber(qint64 number) { m_number = number; }
    double timeBuffer() const { return m_timeBuffer; }
    void setTimeBuffer(double seconds) { m_timeBuffer = seconds; }

private:
    quint64 m_type = 0;
    qint64 m_number = 0;
    double m_timeBuffer = 0.0;
};
