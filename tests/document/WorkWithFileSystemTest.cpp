/*
 * Checks how baseline and file names are numbered, cleaned and turned into store entries. The
 * table tests call the pure name functions with pairs of input and expected output. The later
 * tests run save, open, list and delete against an in-memory store that logs each file name it is
 * handed. That log shows whether a bad name was stopped before the store or merely not found in
 * it.
 */
#include <gtest/gtest.h>

#include <QList>
#include <QPair>

#include "document/WorkWithFileSystem.h"
#include "ZipTestSupport.h"

namespace {

// The "Bases" folder of a document, oldest entry first.
class MemoryBaselineStore : public BaselineStore
{
public:
    // Duplicate names are accepted here, so unique names in the tests come from the code under
    // test.
    QList<QPair<QString, QByteArray>> entries;
    QStringList askedFor; // every file name handed to the store

    QStringList baselines(bool keepExtension) const override
    {
        QStringList names;
        // Only the last extension is cut: "a.b.vbin" gives "a.b", and a name without a dot gives
        // an empty string.
        for (const auto &entry : entries)
            names.append(keepExtension ? entry.first : entry.first.section(QLatin1Char('.'), 0, -2));
        return names;
    }
    bool addBaseline(const QByteArray &data, const QString &fileName) override
    {
        askedFor.append(fileName);
        entries.append({fileName, data});
        // Never fails, so a false from saveBaseline in these tests is its own refusal.
        return true;
    }
    QByteArray baselineData(const QString &fileName) const override
    {
        // The interface makes this method const, yet the lookup must be logged. Writing through
        // the cast is defined only while the store object itself is not const, as in the tests
        // below.
        const_cast<MemoryBaselineStore *>(this)->askedFor.append(fileName);
        for (const auto &entry : entries)
            if (entry.first == fileName)
                return entry.second;
        return {};
    }
    void removeBaseline(const QString &fileName) override
    {
        askedFor.append(fileName);
        entries.removeIf([&](const auto &entry) { return entry.first == fileName; });
    }
};

struct NameCase
{
    // Input and expected result; in the cleaning table an empty result means nothing usable is
    // left.
    QString name;
    QString next;
};

} // namespace

TEST(WorkWithFileSystem, NextBaselineNameTable)
{
    // A trailing number counts only when it is above zero and has a character before it, so "Plan
    // (0)" and "12)" get a fresh " (1)".
    const NameCase cases[] = {
        {"Plan", "Plan (1)"},
        {"Plan (1)", "Plan (2)"},
        {"Plan (9)", "Plan (10)"},
        {"Plan(3)", "Plan(4)"},
        {"x2)", "(3)"}, // the character before the digits is replaced by "("
        {"Plan ()", "Plan () (1)"},
        {"Plan (0)", "Plan (0) (1)"},
        {"12)", "12) (1)"},
        {")", ") (1)"},
        {"", " (1)"},
        {"(5)", "(6)"},
        {"Plan (2147483647)", "Plan (2147483648)"}, // no wrap to a negative number
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(WorkWithFileSystem::newNameToBaseLine(c.name), c.next) << c.name.toStdString();
}

TEST(WorkWithFileSystem, NextFileNameTable)
{
    // "Copy7" loses its digits and gains a space and 8. "Copy  3" keeps one of its two spaces,
    // then gets " 4".
    const NameCase cases[] = {
        {"Copy", "Copy 1"},
        {"Copy 1", "Copy 2"},
        {"Copy 9", "Copy 10"},
        {"Copy7", "Copy 8"},
        {"Copy 0", "Copy 0 1"},
        {"2024", "2024 1"},
        {"", " 1"},
        {"Copy  3", "Copy  4"}, // only one trailing space is dropped
        {"Software Development", "Software Development 1"},
        {"Software Development 1", "Software Development 2"},
        {"v2.0", "v2.0 1"},
    };
    for (const NameCase &c : cases)
        EXPECT_EQ(WorkWithFileSystem::newNameToFile(c.name), c.next) << c.name.toStdString();
}

TEST(WorkWithFileSystem, TypedNameStaysInItsFolder)
{
    // Separators become dashes and leading dots go: "../../Project" turns into "..-..-Project",
    // then "-..-Project".
    const NameCase cases[] = {
        {"Baseline (1)", "Baseline (1)"},
        {"Ünïcode ✓ plan", "Ünïcode ✓ plan"},
        {"a..b", "a..b"},
        {"Q1/Q2", "Q1-Q2"},
        {"..\\..\\x", "-..-x"},
        {"../../Project", "-..-Project"},
        {"/etc/passwd", "-etc-passwd"},
        {"..", ""},
        {".hidden", "hidden"},
        {"line\nbreak", "line-break"},
        {"", ""},
    };
    for (const NameCase &c : cases) {
        const QString safe = WorkWithFileSystem::fileNameFromUserText(c.name);
        EXPECT_EQ(safe, c.next) << c.name.toStdString();
        // A name is plain when cleaning leaves it unchanged and it is not empty.
        EXPECT_EQ(WorkWithFileSystem::isPlainFileName(c.name), !c.next.isEmpty() && c.name == c.next)
            << c.name.toStdString();
    }
}

TEST(WorkWithFileSystem, SavedBaselinesGetUniqueNames)
{
    MemoryBaselineStore document;
    EXPECT_TRUE(WorkWithFileSystem::saveBaseline("Baseline", &document, "a"));
    EXPECT_TRUE(WorkWithFileSystem::saveBaseline("Baseline", &document, "b"));
    EXPECT_TRUE(WorkWithFileSystem::saveBaseline("Baseline", &document, "c"));
    // "Baseline (1)" and "Baseline (2)" are both taken by now, so counting goes on to "Baseline
    // (3)".
    EXPECT_TRUE(WorkWithFileSystem::saveBaseline("Baseline (1)", &document, "d"));
    EXPECT_EQ(WorkWithFileSystem::baselinesWithDocument(&document),
              (QStringList{"Baseline", "Baseline (1)", "Baseline (2)", "Baseline (3)"}));
    EXPECT_EQ(document.entries.at(1).first, "Baseline (1).vbin");
    EXPECT_EQ(WorkWithFileSystem::openBaseline("Baseline (2)", &document), "c");
    EXPECT_TRUE(WorkWithFileSystem::openBaseline("Missing", &document).isEmpty());

    // Unknown names change nothing; known ones go in list order.
    WorkWithFileSystem::deleteBases({"Missing", "Baseline (1)", "Baseline"}, &document);
    EXPECT_EQ(WorkWithFileSystem::baselinesWithDocument(&document),
              (QStringList{"Baseline (2)", "Baseline (3)"}));
}

TEST(WorkWithFileSystem, BaselineNameNeverReachesOutsideBases)
{
    MemoryBaselineStore document;
    EXPECT_TRUE(WorkWithFileSystem::saveBaseline("../Project", &document, "x"));
    // Cleaning leaves nothing of "..", so there is no name to save under.
    EXPECT_FALSE(WorkWithFileSystem::saveBaseline("..", &document, "y"));
    EXPECT_FALSE(WorkWithFileSystem::saveBaseline("", &document, "z"));
    EXPECT_EQ(WorkWithFileSystem::baselinesWithDocument(&document), QStringList{"-Project"});

    // Looking up or deleting a name with a path in it never reaches the store.
    document.askedFor.clear();
    EXPECT_TRUE(WorkWithFileSystem::openBaseline("../Project", &document).isEmpty());
    WorkWithFileSystem::deleteBases({"../Settings", "/Bases/-Project", ".."}, &document);
    // An empty result above could also mean a failed lookup; only the empty log proves the store
    // was not asked.
    EXPECT_TRUE(document.askedFor.isEmpty());
    EXPECT_EQ(document.entries.size(), 1);
}
