#pragma once

#include "platform/KeyedArchiver.h"

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

#include <memory>

// The eight values a conflict carries, as its stored record holds them.
struct ConflictValues
{
    qint64 uniqueID = 0;
    QString conflictDescriptionForGuilty;
    QString conflictDescriptionForVictim;
    qint64 guilty = 0;
    QVariantMap resolvesForGuilty;
    QVariantMap resolvesForVictim;
    qint64 type = 0;
    qint64 victim = 0;
    // The two dictionaries as the record held them, with the kind of every key (a number key stays a
    // number, which the maps above cannot hold); written back as they are while the maps still read
    // the same.
    ArchiveValue storedResolvesForGuilty;
    ArchiveValue storedResolvesForVictim;

    bool operator==(const ConflictValues &) const = default;
};

// A conflict ties two objects of a project together. Conflicts only arrive with a stored project
// and are written back unchanged: nothing here creates, detects or resolves one.
class ConflictProtocol
{
public:
    virtual ~ConflictProtocol() = default;

    // initWithConflict: a conflict cannot be made from another one, so this gives nothing.
    static std::unique_ptr<ConflictProtocol> initWithConflict(const ConflictProtocol &conflict);

    // A conflict holds nothing to tear down when its task goes.
    virtual void killSelf() = 0;

    // The code of the class itself (0 TT, 1 TP, 2 TR), which a written record keeps beside `type`.
    virtual qint64 kindCode() const = 0;

    virtual qint64 uniqueID() const = 0;
    virtual void setUniqueID(qint64 uniqueID) = 0;
    virtual QString conflictDescriptionForGuilty() const = 0;
    virtual void setConflictDescriptionForGuilty(const QString &description) = 0;
    virtual QString conflictDescriptionForVictim() const = 0;
    virtual void setConflictDescriptionForVictim(const QString &description) = 0;
    virtual qint64 guilty() const = 0;
    virtual void setGuilty(qint64 guilty) = 0;
    virtual qint64 victim() const = 0;
    virtual void setVictim(qint64 victim) = 0;
    virtual QVariantMap resolvesForGuilty() const = 0;
    virtual void setResolvesForGuilty(const QVariantMap &resolves) = 0;
    virtual QVariantMap resolvesForVictim() const = 0;
    virtual void setResolvesForVictim(const QVariantMap &resolves) = 0;
    virtual qint64 type() const = 0;
    virtual void setType(qint64 type) = 0;
    // The dictionaries as stored (see ConflictValues); null when they did not come from a record.
    virtual ArchiveValue storedResolvesForGuilty() const { return ArchiveValue(); }
    virtual ArchiveValue storedResolvesForVictim() const { return ArchiveValue(); }

    // All eight values at once, for the record that writes the conflict.
    ConflictValues values() const;
};

// The contents shared by the three kinds; the kind is the class and its code.
template<qint64 KindCode>
class ConflictOfKind : public ConflictProtocol
{
public:
    static constexpr qint64 kKindCode = KindCode;

    ConflictOfKind() { m_values.type = KindCode; }
    // Rebuild from a stored record: every value as stored, `type` included.
    explicit ConflictOfKind(const ConflictValues &values) : m_values(values) {}

    void killSelf() override {}
    qint64 kindCode() const override { return KindCode; }

    qint64 uniqueID() const override { return m_values.uniqueID; }
    void setUniqueID(qint64 uniqueID) override { m_values.uniqueID = uniqueID; }
    QString conflictDescriptionForGuilty() const override { return m_values.conflictDescriptionForGuilty; }
    void setConflictDescriptionForGuilty(const QString &description) override
    {
        m_values.conflictDescriptionForGuilty = description;
    }
    QString conflictDescriptionForVictim() const override { return m_values.conflictDescriptionForVictim; }
    void setConflictDescriptionForVictim(const QString &description) override
    {
        m_values.conflictDescriptionForVictim = description;
    }
    qint64 guilty() const override { return m_values.guilty; }
    void setGuilty(qint64 guilty) override { m_values.guilty = guilty; }
    qint64 victim() const override { return m_values.victim; }
    void setVictim(qint64 victim) override { m_values.victim = victim; }
    QVariantMap resolvesForGuilty() const override { return m_values.resolvesForGuilty; }
    void setResolvesForGuilty(const QVariantMap &resolves) override { m_values.resolvesForGuilty = resolves; }
    QVariantMap resolvesForVictim() const override { return m_values.resolvesForVictim; }
    void setResolvesForVictim(const QVariantMap &resolves) override { m_values.resolvesForVictim = resolves; }
    qint64 type() const override { return m_values.type; }
    void setType(qint64 type) override { m_values.type = type; }
    ArchiveValue storedResolvesForGuilty() const override { return m_values.storedResolvesForGuilty; }
    ArchiveValue storedResolvesForVictim() const override { return m_values.storedResolvesForVictim; }

private:
    ConflictValues m_values;
};

class ConflictTT final : public ConflictOfKind<0>
{
public:
    using ConflictOfKind::ConflictOfKind;
};

class ConflictTP final : public ConflictOfKind<1>
{
public:
    using ConflictOfKind::ConflictOfKind;
};

class ConflictTR final : public ConflictOfKind<2>
{
public:
    using ConflictOfKind::ConflictOfKind;
};
