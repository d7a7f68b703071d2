// The series a chart or table row shows: the values of one key over a record's blocks that
// pass the selection, or the stored means, the last six of them numbered from 1.
#include "output/print/data_series.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/memory_manager.h"
#include "output/print/page_blocks.h"
#include "tests/output/print/print_page_fixture.h"

namespace taskora {
namespace {

struct Point3 {
    double index, count, value;
    friend bool operator==(const Point3&, const Point3&) = default;
};

std::vector<Point3> pointsOf(const SeriesPoint* series) {
    std::vector<Point3> points;
    for (const SeriesPoint* p = series; p; p = NextPoint(p)) points.push_back({p->index, p->count, p->value});
    return points;
}

class DataSeriesTest : public test::PrintPageTest {
protected:
    void TearDown() override {
        m_series = ReleaseSeries(m_series);
        test::PrintPageTest::TearDown();
    }
    Node* record() { return top("potilas"); }
    Node* area() { return FirstBlockNamed(top("taulukko"), "alue"); }
    SeriesPoint* keep(SeriesPoint* series) {
        m_series = ReleaseSeries(m_series);
        return m_series = series;
    }
    SeriesPoint* m_series = nullptr;
};

std::string fillings(int count, const char* extra = "") {
    std::string text = "potilas {\n";
    for (int i = 1; i <= count; ++i)
        text += " kerta {\n  pisteet = \"" + std::to_string(i * 10) + "\"\n" + extra + " }\n";
    return text + "}\n";
}

TEST_F(DataSeriesTest, SevenMatchingBlocksGiveTheLastSixNumberedFromOne) {
    loadText(fillings(7) + "taulukko {\n alue {\n  datatieto = \"pisteet\"\n }\n}\n");
    SeriesPoint* s = keep(buildSelectedSeries("pisteet", record(), "kerta", area()));
    EXPECT_EQ(pointsOf(s), (std::vector<Point3>{{1, 0, 20}, {2, 0, 30}, {3, 0, 40}, {4, 0, 50}, {5, 0, 60}, {6, 0, 70}}));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->firstPoint, 1) << "the first point left after the trim carries the flag";
    int flagged = 0;
    for (SeriesPoint* p = s; p; p = NextPoint(p)) flagged += p->firstPoint;
    EXPECT_EQ(flagged, 1);
}

TEST_F(DataSeriesTest, SelectionSkipsBlocksButEveryBlockCountsBeforeTheTrim) {
    // Blocks 1 and 3 lack the condition's key or differ from it, block 5 lacks the value
    // itself: they give no point, yet the later blocks keep their places 2, 4, 6, 7, 8.
    loadText(
        "potilas {\n"
        " kerta {\n  pisteet = \"1\"\n }\n"
        " kerta {\n  pisteet = \"2\"\n  lomake = \"selkä\"\n }\n"
        " kerta {\n  pisteet = \"3\"\n  lomake = \"niska\"\n }\n"
        " kerta {\n  pisteet = \"4\"\n  lomake = \"selkä\"\n }\n"
        " kerta {\n  lomake = \"selkä\"\n }\n"
        " kerta {\n  pisteet = \"6\"\n  lomake = \"selkä\"\n }\n"
        " kerta {\n  pisteet = \"7\"\n  lomake = \"selkä\"\n }\n"
        " kerta {\n  pisteet = \"8\"\n  lomake = \"selkä\"\n }\n"
        "}\n"
        "taulukko {\n alue {\n  valintaehto {\n   lomake = \"selkä\"\n  }\n }\n}\n");
    SeriesPoint* s = keep(buildSelectedSeries("pisteet", record(), "kerta", area()));
    EXPECT_EQ(pointsOf(s), (std::vector<Point3>{{1, 0, 2}, {2, 0, 4}, {3, 0, 6}, {4, 0, 7}, {5, 0, 8}}));

    // Without a condition block every block with the key counts.
    SeriesPoint* all = keep(buildSelectedSeries("pisteet", record(), "kerta", nullptr));
    EXPECT_EQ(pointsOf(all).size(), 6u);
    EXPECT_EQ(pointsOf(all).front().value, 2) << "seven blocks hold the key, block 5 not";
}

TEST_F(DataSeriesTest, SummariesDivideTheStoredSumByItsCount) {
    loadText(
        "ryhmä {\n"
        " kerta {\n  summa-arvo {\n   muu = \"5\"\n   n-luku = \"1.0\"\n  }\n"
        "  summa-arvo {\n   kipu = \"12.0000\"\n   n-luku = \"3.0000\"\n  }\n }\n"
        " kerta {\n  summa-arvo {\n   kipu = \"7.5\"\n   n-luku = \"0\"\n  }\n }\n"
        " kerta {\n  summa-arvo {\n   kipu = \"9\"\n  }\n }\n"
        " kerta {\n  summa-arvo {\n   muu = \"4\"\n  }\n }\n"
        " kerta {\n  summa-arvo {\n   kipu = \"8\"\n   n-luku = \"-2\"\n  }\n }\n"
        "}\n");
    SeriesPoint* s = keep(buildSummarySeries("kipu", top("ryhmä"), "kerta"));
    // n-luku 0 and below show the stored value itself; a missing n-luku counts as 1; a block
    // without the key adds nothing but still counts.
    EXPECT_EQ(pointsOf(s), (std::vector<Point3>{{1, 3, 4}, {2, 0, 7.5}, {3, 1, 9}, {4, -2, 8}}));
}

TEST_F(DataSeriesTest, NothingToShowGivesAnEmptySeries) {
    loadText(fillings(2));
    EXPECT_EQ(buildSelectedSeries("puuttuu", record(), "kerta", nullptr), nullptr);
    EXPECT_EQ(buildSelectedSeries("pisteet", record(), "muu", nullptr), nullptr);
    EXPECT_EQ(buildSelectedSeries(nullptr, record(), "kerta", nullptr), nullptr);
    EXPECT_EQ(buildSummarySeries("pisteet", nullptr, "kerta"), nullptr);
    EXPECT_EQ(buildSummarySeries("pisteet", record(), "kerta"), nullptr) << "no summa-arvo blocks";
}

TEST_F(DataSeriesTest, KeepLastReleasesFromTheFront) {
    loadText(fillings(4));
    SeriesPoint* s = buildSelectedSeries("pisteet", record(), "kerta", nullptr);
    s = keepLast(s, 2);
    EXPECT_EQ(pointsOf(s), (std::vector<Point3>{{3, 0, 30}, {4, 0, 40}}));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->firstPoint, 1);
    s = keepLast(s, 0);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(ReleaseSeries(nullptr), nullptr);
}

}  // namespace
}  // namespace taskora
