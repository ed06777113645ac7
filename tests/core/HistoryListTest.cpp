#include "core/HistoryList.h"

#include <gtest/gtest.h>

namespace {

// Distinct node handles; the history never dereferences them.
const int kNodes[4] = {};
const THistoryNode A = &kNodes[0];
const THistoryNode B = &kNodes[1];
const THistoryNode C = &kNodes[2];
const THistoryNode D = &kNodes[3];

QString pathOf(THistoryNode node)
{
    return node == A ? QStringLiteral("/a/")
        : node == B  ? QStringLiteral("/b/")
        : node == C  ? QStringLiteral("/c/")
                     : QStringLiteral("/d/");
}

// Visits the nodes in order as the main window does: add, then move forward when added.
THistoryList visit(std::initializer_list<THistoryNode> nodes)
{
    THistoryList history;
    for (THistoryNode node : nodes) {
        if (history.AddPath(pathOf(node), node)) {
            history.GoForward();
        }
    }
    return history;
}

QString describe(const THistoryList &history)
{
    QString text;
    for (int i = 0; i < history.HistoryCount(); ++i) {
        text += history.PathAt(i).mid(1, 1);
        if (i == history.CurrentIndex()) {
            text += QLatin1Char('*');
        }
    }
    return text;
}

} // namespace

TEST(HistoryList, BackForwardAndANewPlaceDropTheForwardPart)
{
    THistoryList history = visit({ A, B, C });
    EXPECT_EQ(describe(history), u"abc*");
    EXPECT_FALSE(history.CanForward());
    EXPECT_TRUE(history.GoBack());
    EXPECT_TRUE(history.GoBack());
    EXPECT_FALSE(history.GoBack());
    EXPECT_EQ(history.CurrentNode(), A);
    EXPECT_TRUE(history.CanForward());

    // Revisiting the current place adds nothing, even with forward entries.
    EXPECT_FALSE(history.AddPath(QStringLiteral("/a/"), A));
    EXPECT_EQ(describe(history), u"a*bc");
    // Letter case counts in paths.
    ASSERT_TRUE(history.AddPath(QStringLiteral("/A/"), D));
    EXPECT_EQ(history.HistoryCount(), 2);
    history.GoForward();
    EXPECT_EQ(history.CurrentNode(), D);

    history.ClearHistory();
    EXPECT_EQ(history.CurrentIndex(), -1);
    EXPECT_EQ(history.CurrentNode(), nullptr);
    EXPECT_FALSE(history.CanBack());
    EXPECT_FALSE(history.CanForward());
}

TEST(HistoryList, RemovesNodesKeepingASensibleCurrentEntry)
{
    const struct {
        std::initializer_list<THistoryNode> visits;
        int backSteps;
        THistoryNode removed;
        const char16_t *expected;
    } cases[] = {
        { { A, B, A }, 0, B, u"a*" }, // neighbours with the same node merge
        { { A, B, C }, 1, B, u"ac*" }, // the current entry goes: the following one becomes current
        { { A, B, C }, 0, C, u"ab*" }, // the last and current entry goes
        { { A, B, C }, 0, A, u"bc*" }, // an entry before the current one goes
        { { A, B, C }, 2, C, u"a*b" }, // an entry after the current one goes
        { { A }, 0, A, u"" }, { { A, B, A, B }, 3, A, u"b*" },
        { { A, B }, 0, D, u"ab*" }, // an unknown node changes nothing
    };
    for (const auto &c : cases) {
        THistoryList history = visit(c.visits);
        for (int i = 0; i < c.backSteps; ++i) {
            history.GoBack();
        }
        history.RemoveNode(c.removed);
        EXPECT_EQ(describe(history), QString::fromUtf16(c.expected)) << describe(visit(c.visits)).toStdString();
        EXPECT_EQ(history.CurrentIndex() < 0, history.HistoryCount() == 0);
    }
}

TEST(HistoryList, IndexesOutsideTheListAreIgnored)
{
    THistoryList history = visit({ A, B, C });
    EXPECT_EQ(history.PathAt(5), QString());
    EXPECT_EQ(history.PathAt(-1), QString());
    history.SetPathAt(7, QStringLiteral("/x/"));
    history.SetPathAt(1, QStringLiteral("/renamed/"));
    EXPECT_EQ(history.PathAt(1), u"/renamed/");
    EXPECT_EQ(history.IndexOfNode(B), 1);
    EXPECT_EQ(history.IndexOfNode(D), -1);

    history.SetCurrentIndex(9);
    EXPECT_EQ(history.CurrentIndex(), 2);
    history.SetCurrentIndex(0);
    EXPECT_EQ(history.CurrentNode(), A);
    EXPECT_EQ(THistoryList().PathAt(0), QString());
}
