// Lines, rectangles, ellipses, arcs, pies, chords and poly-polygons: the worked numbers, the
// box geometry, malformed counts, and the outlines of poly-polygons one call at a time.
#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace wmftest {
namespace {

using ShapesTest = HostTest;
using Types = std::vector<int32_t>;
using Values = std::vector<int32_t>;
// Record y 50 as a device y. The default mapping turns y over about 1440, so a record y of v is
// expected at 1440 - v.
constexpr int32_t Y = 1440 - 50;

// The object's 32-bit fields from offset 0x10 on.
Values fields(const Object &object, size_t count)
{
    // Four 32-bit words are 16 bytes, which is where offset 0x10 comes from. Nothing here knows
    // the size of the object, so the caller must not ask for more words than its type holds.
    const int32_t *words = reinterpret_cast<const int32_t *>(object.get()) + 4;
    return Values(words, words + count);
}

// Flattens a list to x, y, x, y, so that a whole outline can be compared in one expectation. The
// list must not be null; a count of 0 gives an empty result.
Values points(const PointList *list)
{
    Values v;
    for (int32_t i = 0; i < list->count; ++i) {
        v.push_back(list->point[i].x);
        v.push_back(list->point[i].y);
    }
    return v;
}

// The one shape a record yields after its attribute object.
Object shapeOf(wmfhost::Services &services, const Metafile &m, int32_t type)
{
    // The vector owns what was pulled. The match is moved out of it, and the remaining objects are
    // released when it goes out of scope.
    std::vector<Object> objects = pullPicture(services, m);
    for (Object &object : objects)
        if (typeOf(object) == type)
            return std::move(object);
    ADD_FAILURE() << "no object of type " << type;
    // The failure is already recorded at this point, but the test goes on running, so callers
    // compare the result with null before they read its fields.
    return Object(nullptr, ObjectDeleter{services.table()});
}

// Writes each value as a signed 16-bit parameter in the order given. Counts go in the same way as
// coordinates: {2, 1, 2, 3, 4} is a count of 2 followed by the points (1, 2) and (3, 4).
Params points16(std::initializer_list<int> values)
{
    Params p;
    for (int v : values)
        p.s16(v);
    return p;
}

// Checks that the current position is kept as a device point. The move and line end at (40, 30),
// device (40, 1410). With the window origin at (100, 100), record point (140, 130) maps to (40,
// 1410) as well, so the third line has no length. Had the start been mapped again with the new
// origin, it would have come out at (-60, 1510).
TEST_F(ShapesTest, LinesFromTheCurrentPosition)
{
    Metafile m;
    m.lineTo(5, 5); // from the device origin
    m.moveTo(20, 10).lineTo(40, 30);
    m.setWindowOrg(100, 100); // does not move the start, mapped when it was set
    m.lineTo(140, 130);
    // The polyline's own points do follow the new origin: (1, 2) becomes 1 - 100 = -99 and 1440 -
    // (2 - 100) = 1538.
    m.record(fn::POLYLINE, points16({2, 1, 2, 3, 4}));
    m.lineTo(200, 200); // the polyline left the position alone
    // Keep this vector alive as long as the lines are read: they are plain pointers to objects
    // that it owns.
    const std::vector<Object> objects = pullPicture(services, m);
    const auto lines = objectsOf<GoPolyline>(objects, GO_POLYLINE);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(points(lines[0]->points), (Values{0, 0, 5, 1435}));
    EXPECT_EQ(points(lines[1]->points), (Values{20, 1430, 40, 1410}));
    EXPECT_EQ(points(lines[2]->points), (Values{40, 1410, 40, 1410}));
    EXPECT_EQ(points(lines[3]->points), (Values{-99, 1538, -97, 1536}));
    EXPECT_EQ(points(lines[4]->points), (Values{40, 1410, 100, 1340}));
    for (const GoPolyline *line : lines)
        EXPECT_EQ(line->zero, 0u);
}

// A count is limited to the whole points that the record really holds. A count of 5 followed by
// four values gives two points, while a count of 1 followed by a single value gives no object.
struct PointCountsAreCutToTheRecordCase {
    const char *name;
    Params params;
    Values points; // empty: no object
};

std::vector<PointCountsAreCutToTheRecordCase> pointCountsAreCutToTheRecordCases()
{
    return {
        {"one_point", points16({1, 7, 8}), {7, 1432}},
        {"count_beyond_record", points16({5, 1, 2, 3, 4}), {1, 1438, 3, 1436}},
        {"count_0", points16({0, 1, 2}), {}},
        {"count_negative", points16({-3, 1, 2}), {}},
        {"no_count", Params(), {}},
        {"half_a_point", points16({1, 9}), {}},
    };
}

using PointCountsAreCutToTheRecord = CaseTest<ShapesTest, PointCountsAreCutToTheRecordCase>;

TEST_P(PointCountsAreCutToTheRecord, Case)
{
    const PointCountsAreCutToTheRecordCase &c = GetParam();
    // Both record types must treat the count alike, so each parameter list is played once as a
    // polyline and once as a polygon.
    for (uint16_t function : {fn::POLYLINE, fn::POLYGON}) {
        Metafile m;
        // The rectangle behind the tested record gives the picture something to draw even when
        // that record yields nothing.
        m.record(function, c.params).rectangle(0, 0, 1, 1);
        const std::vector<Object> objects = pullPicture(services, m);
        ASSERT_EQ(typeOf(objects.back()), GO_END);
        const int32_t type = function == fn::POLYLINE ? GO_POLYLINE : GO_POLYGON;
        Values got;
        for (const Object &object : objects) {
            if (typeOf(object) == GO_POLYLINE)
                got = points(as<GoPolyline>(object).points);
            if (typeOf(object) == GO_POLYGON)
                got = points(as<GoPolygon>(object).points);
        }
        EXPECT_EQ(got, c.points);
        // An object with an empty point list would also leave the collected values empty, so the
        // absence of the object needs a check of its own. Only the number of matches is used here,
        // not their fields.
        if (c.points.empty()) {
            EXPECT_EQ(objectsOf<GoPolygon>(objects, type).size(), 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShapesTest, PointCountsAreCutToTheRecord,
                         ::testing::ValuesIn(pointCountsAreCutToTheRecordCases()),
                         caseName<PointCountsAreCutToTheRecordCase>);

// One box shape with the parameters of its record and the 32-bit fields expected from offset 0x10
// on. The order is bottom, right, top, left; a rounded rectangle puts the corner height and then
// the corner width in front of these.
struct RectanglesAndEllipsesCase {
    const char *name;
    uint16_t function;
    std::vector<int> params; // record order
    int32_t type;
    Values values;
};

std::vector<RectanglesAndEllipsesCase> rectanglesAndEllipsesCases()
{
    // Halves round up. A box 100 wide and 101 high has its centre at y 1389.5, taken as 1390, and
    // a half height of 50.5, taken as 51, so the top end of its axis lies at 1441, one above the
    // box. An ellipse is given by its centre, the right end and the top end. Corner sizes lose
    // their sign and are limited to half the box: a corner 120 wide in a box of 100 becomes 50,
    // and one 90 high in a box of 50 becomes 25.
    return {
        {"rectangle", fn::RECTANGLE, {50, 100, 0, 0}, GO_RECT, {100, Y, 0, 1440}},
        {"ellipse",
         fn::ELLIPSE,
         {50, 100, 0, 0},
         GO_ELLIPSE,
         {50, 1440 - 25, 100, 1440 - 25, 50, 1440}},
        {"circle_101", fn::ELLIPSE, {101, 101, 0, 0}, GO_CIRCLE, {51, 1440 - 50, 51}},
        {"ellipse_100_by_101",
         fn::ELLIPSE,
         {101, 100, 0, 0},
         GO_ELLIPSE,
         {50, 1440 - 50, 100, 1440 - 50, 50, 1440 + 1}},
        {"zero_width", fn::ELLIPSE, {2, 10, 0, 10}, GO_CIRCLE, {10, 1439, 1}},
        // Left of the origin: the centre keeps the sign of the corners' sum.
        {"left_of_origin",
         fn::ELLIPSE,
         {10, -50, 0, -100},
         GO_ELLIPSE,
         {-75, 1435, -50, 1435, -75, 1440}},
        {"roundrect",
         fn::ROUNDRECT,
         {10, 120, 50, 100, 0, 0},
         GO_ROUNDRECT,
         {0, Y, 100, 1440, 50, 10}},
        {"roundrect_negative_corner",
         fn::ROUNDRECT,
         {-10, -20, 50, 100, 0, 0},
         GO_ROUNDRECT,
         {0, Y, 100, 1440, 20, 10}},
        {"roundrect_tall_corner",
         fn::ROUNDRECT,
         {90, 5, 50, 100, 0, 0},
         GO_ROUNDRECT,
         {0, Y, 100, 1440, 5, 25}},
    };
}

using RectanglesAndEllipses = CaseTest<ShapesTest, RectanglesAndEllipsesCase>;

TEST_P(RectanglesAndEllipses, Case)
{
    const RectanglesAndEllipsesCase &c = GetParam();
    Metafile m;
    Params p;
    for (int v : c.params)
        p.s16(v);
    m.record(c.function, p);
    const Object shape = shapeOf(services, m, c.type);
    // A missing shape comes back as null, and reading fields from it would crash the test program
    // instead of failing this one case.
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(fields(shape, c.values.size()), c.values);
}

INSTANTIATE_TEST_SUITE_P(ShapesTest, RectanglesAndEllipses,
                         ::testing::ValuesIn(rectanglesAndEllipsesCases()),
                         caseName<RectanglesAndEllipsesCase>);

// A window extent changed after drawing began rescales the corner size by the frame ratio.
TEST_F(ShapesTest, RoundRectCornerFollowsTheFrame)
{
    // The frame is fixed at 300 by the first rectangle. The later extent of 600 then scales by 300
    // / 600, so the box of 600 comes out as 300 and the corner of 40 as 20.
    Metafile m;
    m.setMapMode(8).setWindowExt(300, 300).rectangle(0, 0, 1, 1).setWindowExt(600, 600);
    m.record(fn::ROUNDRECT, {40, 40, 600, 600, 0, 0});
    const Object shape = shapeOf(services, m, GO_ROUNDRECT);
    EXPECT_EQ(fields(shape, 6), (Values{0, 0, 300, 300, 20, 20}));
}

// One arc, pie or chord with its record parameters and expected fields. The type is part of the
// expectation, because a square box must give the circle form and any wider box here the ellipse
// form.
struct ArcsPiesAndChordsCase {
    const char *name;
    uint16_t function;
    Params params;
    int32_t type;
    Values values;
};

std::vector<ArcsPiesAndChordsCase> arcsPiesAndChordsCases()
{
    // end y, end x, start y, start x, bottom, right, top, left
    const Params circleBox = points16({0, 50, 50, 100, 100, 100, 0, 0});
    // Only the right edge differs from the square box. This moves the centre to (100, 50), so the
    // start point now falls exactly on it, and the end point (50, 0) is no longer above the
    // centre.
    const Params wideBox = points16({0, 50, 50, 100, 100, 200, 0, 0});
    // The points are expected as centre, start, end and, for circles, the radius; ellipses have
    // the two axis ends between the centre and the start. The circle pie is the exception: its
    // start and end are offsets from the centre, so start (100, 1390) less centre (50, 1390) is
    // (50, 0), and the end is (0, 50). The chord of the same circle keeps device points. In front
    // of the centre, pies have a 0 where chords have a 1.
    return {
        {"circle_arc", fn::ARC, circleBox, GO_CIRCLE_ARC, {1, 50, Y, 100, Y, 50, 1440, 50}},
        {"circle_pie", fn::PIE, circleBox, GO_CIRCLE_PIE, {1, 0, 50, Y, 50, 0, 0, 50, 50}},
        {"circle_chord", fn::CHORD, circleBox, GO_CIRCLE_PIE, {1, 1, 50, Y, 100, Y, 50, 1440, 50}},
        {"ellipse_pie",
         fn::PIE,
         wideBox,
         GO_ELLIPSE_PIE,
         {0, 100, Y, 200, Y, 100, 1440, 100, Y, 50, 1440}},
        {"ellipse_chord",
         fn::CHORD,
         wideBox,
         GO_ELLIPSE_PIE,
         {1, 100, Y, 200, Y, 100, 1440, 100, Y, 50, 1440}},
        {"ellipse_arc",
         fn::ARC,
         wideBox,
         GO_ELLIPSE_ARC,
         {100, Y, 200, Y, 100, 1440, 100, Y, 50, 1440}},
    };
}

using ArcsPiesAndChords = CaseTest<ShapesTest, ArcsPiesAndChordsCase>;

TEST_P(ArcsPiesAndChords, Case)
{
    const ArcsPiesAndChordsCase &c = GetParam();
    Metafile m;
    m.record(c.function, c.params);
    const Object shape = shapeOf(services, m, c.type);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(fields(shape, c.values.size()), c.values);
}

INSTANTIATE_TEST_SUITE_P(ShapesTest, ArcsPiesAndChords,
                         ::testing::ValuesIn(arcsPiesAndChordsCases()),
                         caseName<ArcsPiesAndChordsCase>);

// Corners mapped to the ends of the 32-bit range, in either order: a semi-axis is half the
// distance between them, 2^31, held at INT32_MAX like every other coordinate, never negated past
// the range. The mapping puts logical 32767 and -32768 beyond the range (131068 device units to
// a logical one), and logical 0 at (0, 32767).
struct BoxesAtTheEndsOfTheRangeCase {
    const char *name;
    uint16_t function;
    Params params; // record order
    int32_t type;
    Values values;
};

std::vector<BoxesAtTheEndsOfTheRangeCase> boxesAtTheEndsOfTheRangeCases()
{
    constexpr int32_t kMax = INT32_MAX;
    return {
        // bottom, right, top, left
        {"ellipse_right_to_left",
         fn::ELLIPSE,
         points16({0, -32768, 0, 32767}),
         GO_ELLIPSE,
         {-1, 32767, kMax - 1, 32767, -1, 32768}},
        {"ellipse_left_to_right",
         fn::ELLIPSE,
         points16({0, 32767, 0, -32768}),
         GO_ELLIPSE,
         {-1, 32767, kMax - 1, 32767, -1, 32768}},
        {"ellipse_bottom_to_top",
         fn::ELLIPSE,
         points16({32767, 0, -32768, 0}),
         GO_ELLIPSE,
         {0, -1, 1, -1, 0, kMax - 1}},
        {"circle_both_ways",
         fn::ELLIPSE,
         points16({32767, -32768, -32768, 32767}),
         GO_CIRCLE,
         {-1, -1, kMax}},
        // end y, end x, start y, start x, bottom, right, top, left
        {"circle_arc",
         fn::ARC,
         points16({0, 0, 0, 0, 32767, -32768, -32768, 32767}),
         GO_CIRCLE_ARC,
         {1, -1, -1, 0, 32767, 0, 32767, kMax}},
        {"circle_pie",
         fn::PIE,
         points16({0, 0, 0, 0, 32767, -32768, -32768, 32767}),
         GO_CIRCLE_PIE,
         {1, 0, -1, -1, 1, 32768, 1, 32768, kMax}},
        {"circle_chord",
         fn::CHORD,
         points16({0, 0, 0, 0, 32767, -32768, -32768, 32767}),
         GO_CIRCLE_PIE,
         {1, 1, -1, -1, 0, 32767, 0, 32767, kMax}},
        {"ellipse_arc_right_to_left",
         fn::ARC,
         points16({0, 0, 0, 0, 0, -32768, 0, 32767}),
         GO_ELLIPSE_ARC,
         {-1, 32767, kMax - 1, 32767, -1, 32768, 0, 32767, 0, 32767}},
        {"ellipse_pie_bottom_to_top",
         fn::PIE,
         points16({0, 0, 0, 0, 32767, 0, -32768, 0}),
         GO_ELLIPSE_PIE,
         {0, 0, -1, 1, -1, 0, kMax - 1, 0, 32767, 0, 32767}},
    };
}

using BoxesAtTheEndsOfTheRange = CaseTest<ShapesTest, BoxesAtTheEndsOfTheRangeCase>;

TEST_P(BoxesAtTheEndsOfTheRange, Case)
{
    const BoxesAtTheEndsOfTheRangeCase &c = GetParam();
    Metafile m;
    m.setMapMode(8).setWindowExt(1, 1).setViewportExt(32767, 32767);
    // x 4 / 1, y 4 / 1: denominators first, y before x.
    m.record(fn::SCALEVIEWPORTEXT, {1, 4, 1, 4});
    m.record(c.function, c.params);
    const Object shape = shapeOf(services, m, c.type);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(fields(shape, c.values.size()), c.values);
}

INSTANTIATE_TEST_SUITE_P(ShapesTest, BoxesAtTheEndsOfTheRange,
                         ::testing::ValuesIn(boxesAtTheEndsOfTheRangeCases()),
                         caseName<BoxesAtTheEndsOfTheRangeCase>);

// An arc is only a line and needs a pen object; the other three are filled and need a fill object.
// The fill is sent once, before the pie, and the ellipse and the rounded rectangle go out under it
// without another.
TEST_F(ShapesTest, ShapesGoOutOnTheirAttributePaths)
{
    Metafile m;
    m.record(fn::ARC, points16({0, 0, 0, 0, 10, 10, 0, 0}));
    m.record(fn::PIE, points16({0, 0, 0, 0, 10, 10, 0, 0}));
    m.record(fn::ELLIPSE, {10, 10, 0, 0}).record(fn::ROUNDRECT, {1, 1, 10, 10, 0, 0});
    EXPECT_EQ(
        typesOf(pullPicture(services, m)),
        (Types{GO_PEN, GO_CIRCLE_ARC, GO_FILL, GO_CIRCLE_PIE, GO_CIRCLE, GO_ROUNDRECT, GO_END}));
}

// A record that lacks parameters must leave no trace, not even an attribute object. A fill sent
// for a rejected rectangle would show up in front of the pen that belongs to the closing line.
TEST_F(ShapesTest, ShortRecordsYieldNothing)
{
    for (uint16_t function :
         {fn::RECTANGLE, fn::ELLIPSE, fn::ROUNDRECT, fn::ARC, fn::PIE, fn::CHORD, fn::LINETO}) {
        SCOPED_TRACE(function);
        Metafile m;
        // A line needs just two parameters, so the three values used for the other records would
        // not be short for it.
        if (function == fn::LINETO)
            m.record(function, {1});
        else
            m.record(function, {1, 2, 3});
        m.lineTo(1, 1);
        EXPECT_EQ(typesOf(pullPicture(services, m)), (Types{GO_PEN, GO_POLYLINE, GO_END}));
    }
}

TEST_F(ShapesTest, PolyPolygonJoinsAndThenOutlines)
{
    Metafile m;
    m.pen(0, 2, 1, 2, 3).select(0);
    // Polygons of 4, 3 and 5 points, all open. Closing adds one point to each and there is one
    // bridge point, so the joined polygon has 5 + 4 + 1 + 6 = 16 points, or 32 values.
    m.record(fn::POLYPOLYGON, polyPolygonParams({{0, 0, 10, 0, 10, 10, 0, 10},
                                                 {20, 20, 30, 20, 30, 30},
                                                 {40, 40, 50, 40, 50, 50, 40, 50, 45, 45}}));
    m.rectangle(0, 0, 1, 1);
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects),
              (Types{GO_FILL, GO_POLYGON, GO_PEN, GO_POLYLINE, GO_PEN, GO_POLYLINE, GO_PEN,
                     GO_POLYLINE, GO_FILL, GO_RECT, GO_END}));
    // The joined polygon is filled without a line, because a pen would also draw the bridges
    // between the polygons. The outlines follow as separate polylines, each behind its own pen
    // object.
    const GoFill &fill = as<GoFill>(objects[0]);
    EXPECT_EQ(fill.lineVisible, 0u);
    const Values joined = points(as<GoPolygon>(objects[1]).points);
    ASSERT_EQ(joined.size(), 32u);
    // Polygon 1 closed, polygon 2 closed, the bridge back to point 0, polygon 3 closed.
    EXPECT_EQ(
        Values(joined.begin() + 6, joined.begin() + 22),
        (Values{0, 1430, 0, 1440, 20, 1420, 30, 1420, 30, 1410, 20, 1420, 0, 1440, 40, 1400}));
    EXPECT_EQ(Values(joined.end() - 4, joined.end()), (Values{45, 1395, 40, 1400}));
    for (size_t i : {2u, 4u, 6u}) {
        const GoPen &pen = as<GoPen>(objects[i]);
        EXPECT_EQ(pen.lineWidth, 2);
        EXPECT_EQ(rgb(pen.lineColor), 0x010203u);
    }
    // Each outline has its closing point too, so the counts are one more than in the record.
    EXPECT_EQ(as<GoPolyline>(objects[3]).points->count, 5);
    EXPECT_EQ(as<GoPolyline>(objects[5]).points->count, 4);
    EXPECT_EQ(as<GoPolyline>(objects[7]).points->count, 6);
    EXPECT_EQ(points(as<GoPolyline>(objects[5]).points),
              (Values{20, 1420, 30, 1420, 30, 1410, 20, 1420}));
    // The real pen is back for the next filled shape.
    EXPECT_EQ(as<GoFill>(objects[8]).lineVisible, 1u);
    EXPECT_EQ(rgb(as<GoFill>(objects[8]).lineColor), 0x010203u);
}

// Poly-polygons that go out as one filled polygon with no polylines after it, either because the
// pen draws nothing or because only one polygon is left. The last field is the point count after
// joining.
struct PolyPolygonWithoutOutlinesCase {
    const char *name;
    int penStyle;
    std::vector<std::vector<int>> polygons;
    int32_t points;
};

std::vector<PolyPolygonWithoutOutlinesCase> polyPolygonWithoutOutlinesCases()
{
    return {
        {"two_polygons_no_bridge", 5, {{0, 0, 1, 1}, {2, 2, 3, 3, 4, 4}}, 7},
        {"single_polygon", 0, {{0, 0, 1, 1, 2, 2}}, 4},
    };
}

using PolyPolygonWithoutOutlines = CaseTest<ShapesTest, PolyPolygonWithoutOutlinesCase>;

TEST_P(PolyPolygonWithoutOutlines, Case)
{
    // Two polygons need no bridge: the first one, once closed, already ends on the point that a
    // bridge would return to. Hence 2 + 1 and 3 + 1 points make 7.
    const PolyPolygonWithoutOutlinesCase &c = GetParam();
    Metafile m;
    m.pen(c.penStyle, 1, 9, 9, 9).select(0).record(fn::POLYPOLYGON, polyPolygonParams(c.polygons));
    const std::vector<Object> objects = pullPicture(services, m);
    ASSERT_EQ(typesOf(objects), (Types{GO_FILL, GO_POLYGON, GO_END}));
    EXPECT_EQ(as<GoPolygon>(objects[1]).points->count, c.points);
    EXPECT_EQ(rgb(as<GoFill>(objects[0]).lineColor), 0x090909u) << "the pen is not replaced";
}

INSTANTIATE_TEST_SUITE_P(ShapesTest, PolyPolygonWithoutOutlines,
                         ::testing::ValuesIn(polyPolygonWithoutOutlinesCases()),
                         caseName<PolyPolygonWithoutOutlinesCase>);

// Record coordinates to device points, in the default mapping.
Values device(const std::vector<int> &polygon)
{
    // Turns only y over, so {20, 20} becomes {20, 1420}. The loop takes whole pairs, and an empty
    // polygon gives an empty result.
    Values v;
    for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
        v.push_back(polygon[i]);
        v.push_back(1440 - polygon[i + 1]);
    }
    return v;
}

// Writers leave polygons open and end the record with an empty one: each polygon is closed,
// in the joined shape and in its outline, and empty ones count for nothing, neither for the
// bridges nor for the outlines.
TEST_F(ShapesTest, PolyPolygonsAreClosedAndEmptyOnesLeftOut)
{
    using Polygon = std::vector<int>;
    const Polygon square{0, 0, 10, 0, 10, 10, 0, 10};
    const Polygon triangle{20, 20, 30, 20, 30, 30};
    const Polygon other{40, 40, 50, 40, 50, 50};
    // The closed forms repeat the first point at the end. They serve both as input that is already
    // closed and as the outlines expected from the open forms.
    const Polygon closedSquare{0, 0, 10, 0, 10, 10, 0, 10, 0, 0};
    const Polygon closedTriangle{20, 20, 30, 20, 30, 30, 20, 20};
    const Polygon closedOther{40, 40, 50, 40, 50, 50, 40, 40};
    struct Case {
        const char *name;
        int penStyle;
        std::vector<Polygon> polygons;
        Polygon joined;                // record coordinates
        std::vector<Polygon> outlines; // none: the fill carries the pen
    };
    // A polygon that is already closed gets no second closing point, so open and closed input give
    // the same joined shape. Empty polygons are dropped before anything is counted: with the
    // triangle, the point (5, 5) and the third polygon left, the only bridge comes after (5, 5)
    // and returns to (20, 20). A triangle beside an empty polygon counts as a single polygon and
    // gets no outlines.
    const Case cases[] = {
        {"open_with_empty_last",
         0,
         {square, triangle, other, {}},
         {0,  0,  10, 0,  10, 10, 0,  10, 0,  0,  20, 20, 30, 20,
          30, 30, 20, 20, 0,  0,  40, 40, 50, 40, 50, 50, 40, 40},
         {closedSquare, closedTriangle, closedOther}},
        {"closed_polygons_as_given",
         0,
         {closedSquare, closedTriangle, closedOther},
         {0,  0,  10, 0,  10, 10, 0,  10, 0,  0,  20, 20, 30, 20,
          30, 30, 20, 20, 0,  0,  40, 40, 50, 40, 50, 50, 40, 40},
         {closedSquare, closedTriangle, closedOther}},
        // The bridge returns to the first point of the first polygon that has points; a
        // single point ends on itself.
        {"empty_first_and_between",
         0,
         {{}, triangle, {}, {5, 5}, {}, other},
         {20, 20, 30, 20, 30, 30, 20, 20, 5, 5, 20, 20, 40, 40, 50, 40, 50, 50, 40, 40},
         {closedTriangle, {5, 5}, closedOther}},
        {"open_and_closed",
         0,
         {closedSquare, triangle, {}},
         {0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 20, 20, 30, 20, 30, 30, 20, 20},
         {closedSquare, closedTriangle}},
        {"single_remaining_polygon", 0, {triangle, {}}, {20, 20, 30, 20, 30, 30, 20, 20}, {}},
        {"null_pen",
         5,
         {square, triangle, other, {}},
         {0,  0,  10, 0,  10, 10, 0,  10, 0,  0,  20, 20, 30, 20,
          30, 30, 20, 20, 0,  0,  40, 40, 50, 40, 50, 50, 40, 40},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m;
        m.pen(c.penStyle, 2, 1, 2, 3).select(0);
        m.record(fn::POLYPOLYGON, polyPolygonParams(c.polygons)).rectangle(0, 0, 1, 1);
        const std::vector<Object> objects = pullPicture(services, m);
        Types expected{GO_FILL, GO_POLYGON};
        for (size_t i = 0; i < c.outlines.size(); ++i) {
            expected.push_back(GO_PEN);
            expected.push_back(GO_POLYLINE);
        }
        // Once outlines have been drawn, the rectangle needs a new fill object, since the fill
        // before them had its line turned off. Without outlines the first fill still applies and
        // is not sent again.
        if (!c.outlines.empty())
            expected.push_back(GO_FILL);
        expected.insert(expected.end(), {GO_RECT, GO_END});
        EXPECT_EQ(typesOf(objects), expected);
        // The checks below pick objects by position, so they make sense only when the sequence is
        // the expected one. The other cases still run.
        if (typesOf(objects) != expected)
            continue;
        EXPECT_EQ(points(as<GoPolygon>(objects[1]).points), device(c.joined));
        // Fill and polygon take positions 0 and 1, then pens and polylines alternate, which puts
        // the outlines at 3, 5 and 7.
        for (size_t i = 0; i < c.outlines.size(); ++i)
            EXPECT_EQ(points(as<GoPolyline>(objects[3 + 2 * i]).points), device(c.outlines[i]));
        const GoFill &fill = as<GoFill>(objects[0]);
        // The fill keeps a visible line only if the pen can draw and no outlines take over its
        // work. It is invisible both for the null pen and when outlines follow.
        if (c.outlines.empty() && c.penStyle != 5) {
            EXPECT_EQ(fill.lineVisible, 1u) << "the pen is not replaced";
            EXPECT_EQ(rgb(fill.lineColor), 0x010203u);
        } else {
            EXPECT_EQ(fill.lineVisible, 0u);
        }
    }
}

// Unlike a polyline, a poly-polygon is not cut to what the record holds. Two polygons of two
// points need eight coordinates; with six the whole record is dropped, along with its fill object.
TEST_F(ShapesTest, MalformedPolyPolygonsYieldNothing)
{
    const Params cases[] = {
        points16({0}),
        points16({-2, 3, 3}),
        points16({2, 1}),                      // counts missing
        points16({2, 2, 2, 0, 0, 1, 1, 2, 2}), // points missing
        points16({1, 0}),                      // no point at all
        points16({3, 0, -1, 0, 5, 5}),         // polygons that all lack points
    };
    for (const Params &params : cases) {
        Metafile m;
        m.record(fn::POLYPOLYGON, params).lineTo(1, 1);
        EXPECT_EQ(typesOf(pullPicture(services, m)), (Types{GO_PEN, GO_POLYLINE, GO_END}));
    }
}

// A rewind in the middle of the outlines, and a failure in the middle, leave no buffer behind.
TEST_F(ShapesTest, PolyPolygonInterruptedByARewind)
{
    Metafile m;
    // Both polygons have points and no pen is selected, so the default pen draws two outlines.
    // That leaves work pending after the joined polygon has gone out.
    m.record(fn::POLYPOLYGON, polyPolygonParams({{0, 0, 1, 1}, {2, 2, 3, 3}})).eof();
    Session session(services, m.bare());
    ASSERT_TRUE(session.open());
    // Stops between the pen of the first outline and its polyline, with both outlines still to
    // come.
    EXPECT_EQ(session.pullTypes(3), (Types{GO_FILL, GO_POLYGON, GO_PEN}));
    ASSERT_EQ(session.rewind(1), 1);
    // The sequence must start again at the fill. Outlines left over from before the rewind would
    // show up as a polyline in front of it or as extra ones later.
    EXPECT_EQ(session.pullTypes(),
              (Types{GO_FILL, GO_POLYGON, GO_PEN, GO_POLYLINE, GO_PEN, GO_POLYLINE, GO_END}));
}

TEST_F(ShapesTest, EveryAllocationFailureIsReleased)
{
    Metafile m;
    m.pen(0, 1, 0, 0, 0).select(0).lineTo(3, 3).record(fn::POLYLINE, points16({2, 1, 1, 2, 2}));
    // Three polygons and a visible pen take the longest path: closing, one bridge and three
    // outlines.
    m.record(fn::POLYPOLYGON, polyPolygonParams({{0, 0, 1, 1}, {2, 2, 3, 3}, {4, 4, 5, 5}}));
    // The box is 20 wide and 10 high, so this arc takes the ellipse form, while the square box in
    // the next line gives a circle.
    m.record(fn::ARC, points16({0, 0, 0, 0, 10, 20, 0, 0}));
    m.record(fn::ROUNDRECT, {1, 1, 10, 10, 0, 0}).record(fn::ELLIPSE, {10, 10, 0, 0});
    m.eof();
    sweepAllocationFailures(services, m.bare());
}

} // namespace
} // namespace wmftest
