// Coordinate mapping: map modes, window and viewport records, the frame ratio, the reported
// picture size, and the guards that keep a zero extent from reaching a coordinate.
#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace wmftest {
namespace {

using MappingTest = HostTest;
using Points = std::vector<std::pair<int32_t, int32_t>>;

constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;

// A rectangle whose right-bottom corner is the point: its GO_RECT's first corner is the point
// mapped.
Metafile &probe(Metafile &m, int x, int y)
{
    return m.rectangle(0, 0, x, y);
}

// The mapped probe points of a picture, in order.
Points probes(wmfhost::Services &services, Metafile m)
{
    m.eof();
    Session session(services, m.bare());
    if (!session.open())
        return {{-999999, -999999}};
    Points points;
    const std::vector<Object> objects = session.pullObjects();
    for (const GoRect *rect : objectsOf<GoRect>(objects, GO_RECT))
        points.emplace_back(rect->x1, rect->y1);
    return points;
}

TEST_F(MappingTest, RecordsBeforeTheFirstDrawing)
{
    struct Case {
        const char *name;
        Metafile prefix;
        int x, y;
        std::pair<int32_t, int32_t> mapped;
    };
    Metafile reset;
    Metafile offsetViewport;
    offsetViewport.record(fn::OFFSETVIEWPORTORG, {10, 20});
    Metafile windowOrigin;
    windowOrigin.setWindowOrg(100, 50).record(fn::OFFSETWINDOWORG, {5, 7});
    Metafile anisotropic;
    anisotropic.setMapMode(MM_ANISOTROPIC).setWindowExt(600, 300);
    Metafile flipped;
    flipped.setMapMode(MM_ANISOTROPIC)
        .setWindowExt(600, 300)
        .setViewportExt(600, -300)
        .setViewportOrg(0, 300);
    Metafile flippedOrgFirst;
    flippedOrgFirst.setMapMode(MM_ANISOTROPIC)
        .setWindowExt(600, 300)
        .setViewportOrg(0, 300)
        .setViewportExt(600, -300);
    Metafile scaledTwice;
    scaledTwice.setMapMode(MM_ANISOTROPIC)
        .setWindowExt(1000, 1000)
        .record(fn::SCALEVIEWPORTEXT, {2, 1, 2, 1})
        .record(fn::SCALEVIEWPORTEXT, {2, 1, 2, 1});
    Metafile windowScaledTwice;
    windowScaledTwice.setMapMode(MM_ANISOTROPIC)
        .setWindowExt(1000, 1000)
        .setViewportExt(1000, 1000)
        .record(fn::SCALEWINDOWEXT, {2, 1, 2, 1})
        .record(fn::SCALEWINDOWEXT, {2, 1, 2, 1});
    Metafile lometric;
    lometric.setMapMode(MM_LOMETRIC).setWindowExt(500, 500);
    Metafile modeAfterExtents;
    modeAfterExtents.setMapMode(MM_ANISOTROPIC)
        .setWindowExt(200, 200)
        .setViewportExt(400, 400)
        .setMapMode(MM_TEXT);
    Metafile isotropicDefault;
    isotropicDefault.setMapMode(MM_ISOTROPIC);
    Metafile unknownMode;
    unknownMode.setMapMode(MM_ANISOTROPIC)
        .setWindowExt(200, 200)
        .setViewportExt(400, 400)
        .setMapMode(9);

    const Case cases[] = {
        {"reset", reset, 30, 40, {30, 1400}},
        {"offset_viewport_origin", offsetViewport, 30, 40, {50, 1390}},
        {"window_origin", windowOrigin, 130, 100, {23, 1395}},
        {"anisotropic_window_only", anisotropic, 60, 100, {60, 200}},
        {"viewport_flipped", flipped, 60, 100, {60, 100}},
        {"viewport_flipped_origin_first", flippedOrgFirst, 60, 100, {60, 100}},
        // The second scale scales the viewport extent again: half, not a quarter.
        {"viewport_scaled_twice", scaledTwice, 100, 100, {50, 950}},
        // Window scales compound: a quarter.
        {"window_scaled_twice", windowScaledTwice, 10, 10, {40, 960}},
        // 500 * 0.37824 = 189.12: 189 device units over 500 logical ones.
        {"lometric", lometric, 500, 250, {189, 95}},
        // The mode replaces the scale but keeps the offsets: y turns over about 400.
        {"map_mode_after_extents", modeAfterExtents, 30, 40, {30, 360}},
        {"isotropic_without_extents", isotropicDefault, 1000, 1000, {378, 1818}},
        {"unknown_mode_keeps_scale", unknownMode, 30, 40, {60, 320}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m = c.prefix;
        probe(m, c.x, c.y);
        EXPECT_EQ(probes(services, m), Points{c.mapped});
    }
}

TEST_F(MappingTest, PictureSizeFollowsTheViewportExtent)
{
    struct Case {
        const char *name;
        Metafile prefix;
        int32_t width, height;
    };
    Metafile reset;
    Metafile negative;
    negative.setMapMode(MM_ANISOTROPIC).setViewportExt(-960, 480);
    Metafile lometric;
    lometric.setMapMode(MM_LOMETRIC).setWindowExt(500, -500);
    const Case cases[] = {
        {"reset", reset, 1440, 1440},
        {"negative_extent", negative, 960, 480},
        // roundHalfUp(-189.12) = -188: half a unit up before truncation toward zero.
        {"lometric", lometric, 189, 188},
    };
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        Metafile m = c.prefix;
        probe(m, 1, 1).eof();
        Session session(services, m.bare());
        ASSERT_TRUE(session.open());
        EXPECT_EQ(session.info().pixelWidth, c.width);
        EXPECT_EQ(session.info().pixelHeight, c.height);
        EXPECT_DOUBLE_EQ(session.info().widthInches, c.width / 96.0);
        EXPECT_DOUBLE_EQ(session.info().heightInches, c.height / 96.0);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// Once drawing has begun, a new window extent keeps the frame: points are rescaled to it.
TEST_F(MappingTest, WindowChangesAfterDrawingBeganKeepTheFrame)
{
    Metafile m;
    m.setMapMode(MM_ANISOTROPIC).setWindowExt(300, 300);
    probe(m, 100, 100);
    m.setWindowExt(600, 600);
    probe(m, 100, 100);
    m.setWindowExt(300, 300);
    probe(m, 100, 100);
    // A viewport scale stops the rescale.
    m.setWindowExt(600, 600).record(fn::SCALEVIEWPORTEXT, {1, 1, 1, 1});
    probe(m, 100, 100);
    EXPECT_EQ(probes(services, m), (Points{{100, 200}, {50, 250}, {100, 200}, {100, 500}}));
}

TEST_F(MappingTest, ZeroExtentsAndDenominatorsAreIgnored)
{
    struct Case {
        const char *name;
        Metafile records;
    };
    Metafile windowZero;
    windowZero.setWindowExt(0, 300);
    Metafile windowZeroY;
    windowZeroY.setWindowExt(300, 0);
    Metafile scaleWindowZeroDen;
    scaleWindowZeroDen.record(fn::SCALEWINDOWEXT, {0, 1, 1, 1});
    Metafile scaleWindowToZero;
    scaleWindowToZero.record(fn::SCALEWINDOWEXT, {1, 1, 1, 0});
    Metafile scaleViewportZeroDen;
    scaleViewportZeroDen.record(fn::SCALEVIEWPORTEXT, {1, 1, 0, 1});
    Metafile viewportDerivingZero;
    viewportDerivingZero.setViewportExt(0, 100);
    Metafile tooShort;
    tooShort.record(fn::SETWINDOWEXT, {50});
    const Case cases[] = {
        {"window_x_0", windowZero},
        {"window_y_0", windowZeroY},
        {"scale_window_zero_denominator", scaleWindowZeroDen},
        {"scale_window_to_zero", scaleWindowToZero},
        {"scale_viewport_zero_denominator", scaleViewportZeroDen},
        {"viewport_deriving_zero_window", viewportDerivingZero},
        {"record_too_short", tooShort},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // In front of the first drawing record and after it.
        Metafile m = c.records;
        probe(m, 30, 40);
        m.raw(c.records.records());
        probe(m, 30, 40);
        EXPECT_EQ(probes(services, m), (Points{{30, 1400}, {30, 1400}}));
    }
}

// Point lists are mapped in a loop of their own: each axis loses its own window origin.
TEST_F(MappingTest, PointListsTakeEachWindowOriginOffItsOwnAxis)
{
    struct Case {
        const char *name;
        int orgX, orgY;
        Points mapped; // of (130, 10), (-5, 300), (100, -40)
    };
    const Case cases[] = {
        {"x_positive_y_negative", 100, -40, {{30, 1390}, {-105, 1100}, {0, 1440}}},
        {"x_negative_y_positive", -25, 60, {{155, 1490}, {20, 1200}, {125, 1540}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (uint16_t function : {fn::POLYLINE, fn::POLYGON}) {
            Metafile m;
            m.setWindowOrg(c.orgX, c.orgY);
            m.record(function, Params().s16(3).s16(130).s16(10).s16(-5).s16(300).s16(100).s16(-40));
            const std::vector<Object> objects = pullPicture(services, m);
            const PointList *list = nullptr;
            for (const Object &object : objects) {
                if (typeOf(object) == GO_POLYLINE)
                    list = as<GoPolyline>(object).points;
                if (typeOf(object) == GO_POLYGON)
                    list = as<GoPolygon>(object).points;
            }
            ASSERT_NE(list, nullptr);
            Points points;
            for (int32_t i = 0; i < list->count; ++i)
                points.emplace_back(list->point[i].x, list->point[i].y);
            EXPECT_EQ(points, c.mapped);
        }
    }
}

// A restore brings back whether the window extent had changed since drawing began: here the
// snapshot was taken while it had, and the extent set after the snapshot matches the frame again.
TEST_F(MappingTest, SavedStateRestoresTheWindowChange)
{
    Metafile m;
    m.setMapMode(MM_ANISOTROPIC).setWindowExt(300, 300);
    probe(m, 100, 100);
    m.setWindowExt(600, 600).record(fn::SAVEDC, {}).setWindowExt(300, 300);
    probe(m, 100, 100);
    m.record(fn::RESTOREDC, {-1});
    probe(m, 100, 100);
    EXPECT_EQ(probes(services, m), (Points{{100, 200}, {100, 200}, {50, 250}}));
}

TEST_F(MappingTest, SavedStateRestoresTheMapping)
{
    Metafile m;
    m.setWindowExt(720, 720);
    probe(m, 100, 100);
    m.record(fn::SAVEDC, {}).setMapMode(MM_LOMETRIC).setWindowOrg(5, 5).setWindowExt(10, 10);
    probe(m, 100, 100);
    m.record(fn::RESTOREDC, {-1});
    probe(m, 100, 100);
    const Points points = probes(services, m);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], (std::pair<int32_t, int32_t>{100, 620}));
    EXPECT_NE(points[1], points[0]);
    EXPECT_EQ(points[2], points[0]);
}

// A placeable file that sets no window is drawn in the window of its bounding box, as players
// of placeable files set it before the file's records; a record that sets the origin or the
// extent replaces that part of it, and later viewport records scale it like any window. A box
// without height is no window.
TEST_F(MappingTest, PlaceableBoxIsTheWindowUntilTheFileSetsOne)
{
    struct Case {
        const char *name;
        PlaceableBox box;
        Metafile prefix;
        int32_t pixelWidth, pixelHeight;
        std::pair<int32_t, int32_t> mapped; // of the logical point (60, 30)
    };
    const PlaceableBox box{-10, 0, 60, 30, 50};
    Metafile none;
    Metafile extent;
    extent.setWindowExt(200, 100);
    Metafile origin;
    origin.setWindowOrg(0, 0);
    Metafile both;
    both.setWindowOrg(0, 0).setWindowExt(200, 100);
    Metafile viewport;
    viewport.setMapMode(MM_ANISOTROPIC).setViewportExt(140, 60);
    const Case cases[] = {
        {"no_window", box, none, 70, 30, {70, 0}},
        {"extent_set", box, extent, 200, 100, {70, 70}},
        {"origin_set", box, origin, 70, 30, {60, 0}},
        {"both_set", box, both, 200, 100, {60, 70}},
        {"viewport_scales_the_box", box, viewport, 140, 60, {140, 0}},
        {"box_without_height", {0, 5, 100, 5, 50}, none, 1440, 1440, {60, 1410}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Metafile m = c.prefix;
        probe(m, 60, 30).eof();
        Session session(services, m.placeable(c.box));
        ASSERT_TRUE(session.open());
        EXPECT_EQ(session.info().pixelWidth, c.pixelWidth);
        EXPECT_EQ(session.info().pixelHeight, c.pixelHeight);
        const std::vector<Object> objects = session.pullObjects();
        const std::vector<const GoRect *> rects = objectsOf<GoRect>(objects, GO_RECT);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(std::make_pair(rects[0]->x1, rects[0]->y1), c.mapped);
        // A rewind sets the box again.
        ASSERT_EQ(session.rewind(1), 1);
        const std::vector<Object> again = session.pullObjects();
        const std::vector<const GoRect *> redrawn = objectsOf<GoRect>(again, GO_RECT);
        ASSERT_EQ(redrawn.size(), 1u);
        EXPECT_EQ(std::make_pair(redrawn[0]->x1, redrawn[0]->y1), c.mapped);
    }
}

} // namespace
} // namespace wmftest
