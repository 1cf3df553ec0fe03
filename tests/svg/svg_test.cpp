// The SVG that renderFile writes, parsed with libxml2 and checked on its tree, so that no drawing
// tool is needed: it is well-formed and its references resolve, its elements say what the
// picture draws, and the writer's choices hold: which hatches paint their background, which way
// hatch lines run, which lines end round, which images keep sharp pixels.
#include <gtest/gtest.h>

#include <ctype.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "convert/render_file.h"
#include "tests/support/pictures.h"
#include "tests/support/scratch_folder.h"

namespace wmftest {
namespace {

constexpr const char *kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr const char *kXlinkNamespace = "http://www.w3.org/1999/xlink";

const xmlChar *xml(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}

// The value of an attribute without a namespace, or of one in the namespace; empty when absent.
std::string attribute(const xmlNode *node, const char *name, const char *space = nullptr)
{
    xmlChar *value = space ? xmlGetNsProp(node, xml(name), xml(space))
                           : xmlGetNoNsProp(node, xml(name));
    const std::string text = value ? reinterpret_cast<const char *>(value) : "";
    xmlFree(value);
    return text;
}

bool hasAttribute(const xmlNode *node, const char *name)
{
    return xmlHasNsProp(node, xml(name), nullptr) != nullptr;
}

std::string content(const xmlNode *node)
{
    xmlChar *value = xmlNodeGetContent(node);
    const std::string text = value ? reinterpret_cast<const char *>(value) : "";
    xmlFree(value);
    return text;
}

// Each element of node and the siblings after it, and of their children, in document order.
void eachElement(xmlNode *node, const std::function<void(xmlNode *)> &visit)
{
    for (; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE) {
            visit(node);
            eachElement(node->children, visit);
        }
}

// The numbers of a list such as x="1 2.5 4" or scale(1.5).
std::vector<double> numbersIn(const std::string &text)
{
    std::vector<double> numbers;
    for (const char *at = text.c_str(); *at;) {
        char *end;
        const double value = strtod(at, &end);
        if (end == at) {
            ++at;
            continue;
        }
        numbers.push_back(value);
        at = end;
    }
    return numbers;
}

// The directions of the lines of path data made of M, L, H and V commands, as the picture is
// seen (y growing downwards): "across", "down", "falling" or "rising" to the right, or "askew";
// "unread" where the data has another command or a number missing.
std::set<std::string> lineDirections(const std::string &d)
{
    std::string spaced; // letters and numbers apart
    for (const char c : d)
        spaced += isalpha(uint8_t(c)) ? std::string(" ") + c + " "
                                      : std::string(1, c == ',' ? ' ' : c);
    std::istringstream tokens(spaced);
    std::set<std::string> directions;
    double x = 0, y = 0;
    char command = 0;
    for (std::string token; tokens >> token;) {
        if (isalpha(uint8_t(token[0]))) {
            command = token[0];
            if (!strchr("MLHV", command))
                directions.insert("unread");
            continue;
        }
        double toX = x, toY = y;
        if (command == 'H')
            toX = std::stod(token);
        else if (command == 'V')
            toY = std::stod(token);
        else if (!(std::istringstream(token) >> toX && tokens >> toY))
            directions.insert("unread");
        const double dx = toX - x, dy = toY - y;
        if (command == 'M')
            command = 'L'; // the pairs after a move's first are lines
        else if (dy == 0)
            directions.insert("across");
        else if (dx == 0)
            directions.insert("down");
        else if (fabs(dx) != fabs(dy))
            directions.insert("askew");
        else
            directions.insert(dx * dy > 0 ? "falling" : "rising");
        x = toX;
        y = toY;
    }
    return directions;
}

// A PNG's width and height from its IHDR chunk, {0, 0} when the bytes are not a PNG.
std::pair<uint32_t, uint32_t> pngSize(const std::string &png)
{
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        png.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    const auto at = [&](size_t i) {
        return uint32_t(uint8_t(png[i])) << 24 | uint32_t(uint8_t(png[i + 1])) << 16 |
               uint32_t(uint8_t(png[i + 2])) << 8 | uint8_t(png[i + 3]);
    };
    return {at(16), at(20)};
}

// The bytes of an image's data URI of a base64 PNG; empty when it is not one.
std::string pngOfDataUri(const std::string &uri)
{
    const std::string prefix = "data:image/png;base64,";
    if (uri.compare(0, prefix.size(), prefix) != 0)
        return "";
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    uint32_t group = 0;
    int bits = 0;
    for (size_t i = prefix.size(); i < uri.size() && uri[i] != '='; ++i) {
        const size_t digit = digits.find(uri[i]);
        if (digit == std::string::npos)
            return "";
        group = group << 6 | uint32_t(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += char(group >> bits & 0xFF);
        }
    }
    return bytes;
}

// An SVG document as libxml2 parses it, and libxml2's last complaint about it: a clean document
// is well-formed and draws none (no error, no warning, no namespace fault).
class Svg {
public:
    explicit Svg(const std::string &text) : doc_(nullptr, xmlFreeDoc)
    {
        xmlParserCtxtPtr context = xmlNewParserCtxt();
        doc_.reset(xmlCtxtReadMemory(context, text.data(), int(text.size()), "out.svg", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        const xmlError *error = xmlCtxtGetLastError(context);
        if (error && error->code != XML_ERR_OK)
            complaint_ = std::string("line ") + std::to_string(error->line) + ": " +
                         (error->message ? error->message : "?");
        xmlFreeParserCtxt(context);
    }
    bool clean() const { return doc_ && complaint_.empty(); }
    const std::string &complaint() const { return complaint_; }
    xmlNode *root() const { return doc_ ? xmlDocGetRootElement(doc_.get()) : nullptr; }

    // The elements the XPath expression selects, with the prefixes svg and xlink bound.
    std::vector<xmlNode *> select(const std::string &path) const
    {
        std::vector<xmlNode *> nodes;
        if (!doc_)
            return nodes;
        xmlXPathContextPtr context = xmlXPathNewContext(doc_.get());
        xmlXPathRegisterNs(context, xml("svg"), xml(kSvgNamespace));
        xmlXPathRegisterNs(context, xml("xlink"), xml(kXlinkNamespace));
        xmlXPathObjectPtr result = xmlXPathEvalExpression(xml(path.c_str()), context);
        if (!result)
            ADD_FAILURE() << "not an XPath expression: " << path;
        else if (result->nodesetval)
            for (int i = 0; i < result->nodesetval->nodeNr; ++i)
                nodes.push_back(result->nodesetval->nodeTab[i]);
        xmlXPathFreeObject(result);
        xmlXPathFreeContext(context);
        return nodes;
    }
    xmlNode *only(const std::string &path) const
    {
        const std::vector<xmlNode *> nodes = select(path);
        EXPECT_EQ(nodes.size(), 1u) << path;
        return nodes.size() == 1 ? nodes[0] : nullptr;
    }

private:
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc_;
    std::string complaint_;
};

// The faults of structure that no drawing shows: an id given twice, a url(#id) whose element
// is not written before it (the writer puts each pattern and clip just before its first use),
// an image whose data is not a PNG. Empty when there are none.
std::vector<std::string> structuralFaults(const Svg &svg)
{
    std::vector<std::string> faults;
    std::set<std::string> ids;
    eachElement(svg.root(), [&](xmlNode *node) {
        for (xmlAttr *a = node->properties; a; a = a->next) {
            xmlChar *raw = xmlNodeListGetString(node->doc, a->children, 1);
            const std::string value = raw ? reinterpret_cast<const char *>(raw) : "";
            xmlFree(raw);
            for (size_t at = value.find("url(#"); at != std::string::npos;
                 at = value.find("url(#", at + 1)) {
                const size_t end = value.find(')', at);
                const std::string id = value.substr(at + 5, end - at - 5);
                if (!ids.count(id))
                    faults.push_back(std::string(reinterpret_cast<const char *>(node->name)) +
                                     " refers to " + id + ", not written before it");
            }
        }
        const std::string id = attribute(node, "id");
        if (!id.empty() && !ids.insert(id).second)
            faults.push_back("the id " + id + " twice");
        if (xmlStrEqual(node->name, xml("image")) &&
            pngSize(pngOfDataUri(attribute(node, "href", kXlinkNamespace))).first == 0)
            faults.push_back("an image whose data is not a PNG");
    });
    return faults;
}

// SVGs written by renderFile into a scratch folder of their own.
class SvgTest : public ScratchFolderTest {
protected:
    // The SVG of the file as text; empty, with a failure, when none is written.
    std::string svgTextOf(const std::string &input) const
    {
        const wmfcli::RenderOutcome outcome = wmfcli::renderFile(input, path("out.svg"),
                                                                 wmfcli::ImageFormat::Svg, {});
        EXPECT_TRUE(outcome.written) << outcome.error;
        if (!outcome.written)
            return "";
        std::ifstream in(path("out.svg"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    Svg svgOf(const Bytes &metafile) const { return Svg(svgTextOf(write("in.wmf", metafile))); }
};

// Every small picture and every sample comes out as an SVG that libxml2 parses without a word,
// whose root is SVG's and whose references resolve, with text as text, what combines with the
// page as images of just what it changes, and everything else as vector elements: each XPath
// expression of says selects something, each of neverSays nothing.
TEST_F(SvgTest, SvgIsWellFormedAndSaysWhatItDraws)
{
    struct Case {
        std::string name;
        Bytes (*picture)();
        std::vector<std::string> says, neverSays;
    };
    const Case pictures[] = {
        {"shapes, hatch and text",
         smallPicture,
         {"//svg:rect[@x = '10' and @y = '10' and @width = '70' and @height = '50']",
          "//svg:ellipse[starts-with(@fill, 'url(#')]", "//svg:pattern/svg:path",
          "//svg:text[. = 'wmfsrc' and @font-weight = 'bold']"},
         {"//svg:image"}},
        {"pattern brush",
         patternPicture,
         {"//svg:rect[starts-with(@fill, 'url(#')]",
          "//svg:pattern/svg:image[starts-with(@xlink:href, 'data:image/png;base64,')]"},
         {"//svg:text"}},
        {"images",
         imagePicture,
         {"/svg:svg/svg:image[@preserveAspectRatio = 'none']"},
         {"//svg:text"}},
        {"clip",
         clipPicture,
         {"//svg:clipPath/svg:rect", "//svg:rect[starts-with(@clip-path, 'url(#')]"},
         {"//svg:text"}},
        {"raster operations, said as images of what they change",
         rasterOpPicture,
         {"/svg:svg/svg:image[starts-with(@xlink:href, 'data:image/png;base64,')]"},
         {"//*[contains(@style, 'mix-blend-mode')]", "//svg:text"}},
        {"escapement and decorations",
         escapementPicture,
         {"//svg:text[. = 'Turned' and contains(@transform, 'rotate(-30)') and "
          "starts-with(@font-family, \"'Times New Roman', 'Liberation Serif'\")]",
          "//svg:text[. = 'Lined' and @text-decoration = 'underline line-through' and "
          "@font-style = 'italic']",
          "//svg:text[. = 'Wide' and contains(@transform, 'scale(')]"},
         {}},
        {"clipped text record",
         clippedTextPicture,
         {"//svg:g[starts-with(@clip-path, 'url(#')]/svg:text[. = 'HHHHHH']",
          "/svg:svg/svg:text[. = 'HH']"},
         {"//svg:g/svg:text[. = 'HH']"}},
    };
    struct Input {
        std::string name, file;
        std::vector<std::string> says, neverSays;
    };
    std::vector<Input> inputs;
    for (const Case &c : pictures)
        inputs.push_back({c.name, write(c.name + ".wmf", c.picture()), c.says, c.neverSays});
    for (const char *sample : {"shapes.wmf", "shapes-placeable.wmf", "shapes.eps", "bitmap.wmf",
                               "pattern-region-clip.wmf", "text.wmf"}) {
        const bool text = strcmp(sample, "pattern-region-clip.wmf") != 0 &&
                          strcmp(sample, "bitmap.wmf") != 0;
        // Text drawn as glyph outlines would come as symbols.
        inputs.push_back({sample,
                          std::string(WMFSRC_SAMPLES_DIR) + "/" + sample,
                          {text ? "//svg:text" : "/svg:svg"},
                          {text ? "//svg:symbol" : "//svg:text"}});
    }
    // Each input is checked on its own, so that one that fails stops only itself.
    const auto check = [&](const Input &input) {
        const std::string text = svgTextOf(input.file);
        const Svg svg(text);
        ASSERT_TRUE(svg.clean()) << svg.complaint() << "\n" << text.substr(0, 2000);
        EXPECT_TRUE(xmlStrEqual(svg.root()->name, xml("svg")));
        ASSERT_NE(svg.root()->ns, nullptr);
        EXPECT_TRUE(xmlStrEqual(svg.root()->ns->href, xml(kSvgNamespace)));
        EXPECT_EQ(structuralFaults(svg), std::vector<std::string>{});
        for (const std::string &said : input.says)
            EXPECT_FALSE(svg.select(said).empty()) << said << "\n" << text.substr(0, 2000);
        for (const std::string &unsaid : input.neverSays)
            EXPECT_TRUE(svg.select(unsaid).empty()) << unsaid;
    };
    for (const Input &input : inputs) {
        SCOPED_TRACE(input.name);
        check(input);
    }
}

// Text from the file comes back from the parsed document as it was drawn whatever its bytes
// (markup characters, a quote in the face's name, a control character that shows as a space,
// Latin-1), names its
// face, the face's stand-in and a generic family, keeps its spaces, and places every character
// where the PNG's layout put it.
TEST_F(SvgTest, SvgTextIsEscapedAndPlacedByCharacter)
{
    Metafile m = canvas(300, 60);
    m.font(-20, 0, 0, 400, "Ar\"ial<&>").select(0);
    m.record(fn::TEXTOUT, textOutParams(10, 40, "a<b&c\x01\"d\xe9"));
    m.font(-20, 0, 0, 400, "Arial").select(1);
    m.record(fn::TEXTOUT, textOutParams(150, 40, "  two  "));
    // Quoted as in a style sheet, as some writers store it.
    m.font(-20, 0, 0, 400, "'Liberation Serif'").select(2);
    m.record(fn::TEXTOUT, textOutParams(10, 20, "three"));
    m.font(-20, 0, 0, 400, "\"Liberation Mono\"").select(3);
    m.record(fn::TEXTOUT, textOutParams(150, 20, "four"));
    m.eof();
    const Svg svg = svgOf(m.bare());
    ASSERT_TRUE(svg.clean()) << svg.complaint();
    const std::vector<xmlNode *> texts = svg.select("//svg:text");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(content(texts[0]), "a<b&c \"d\xc3\xa9");
    // A face neither installed nor standing in for another: then the family fontconfig drew it
    // with, which a viewer with that family shows as the PNG does.
    const std::string unknown = attribute(texts[0], "font-family");
    EXPECT_EQ(unknown.rfind("'Ar\"ial<&>', '", 0), 0u) << unknown;
    EXPECT_EQ(unknown.substr(unknown.size() - 13), "', sans-serif") << unknown;
    EXPECT_EQ(content(texts[1]), "  two  ");
    EXPECT_EQ(attribute(texts[1], "font-family"), "'Arial', 'Liberation Sans', sans-serif");
    EXPECT_EQ(attribute(texts[2], "font-family"), "'Liberation Serif', sans-serif");
    EXPECT_EQ(attribute(texts[3], "font-family"), "'Liberation Mono', sans-serif");
    for (const xmlNode *text : texts)
        EXPECT_EQ(xmlNodeGetSpacePreserve(text), 1);
    // One x per character, rising, the first at the run's point.
    const std::vector<double> xs = numbersIn(attribute(texts[1], "x"));
    ASSERT_EQ(xs.size(), 7u);
    EXPECT_EQ(xs.front(), 150);
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    EXPECT_GT(xs.back() - xs.front(), 20);
}

// A run with advances puts each character at the sum of the advances before it, whether they
// are narrower or wider than the face: the element's x list, in its turned frame for turned text
// (whose rotation puts those places along the angle); a double-byte character takes the sum of
// its two bytes' advances. The characters of a run without advances stand where the layout
// puts them, checked above.
TEST_F(SvgTest, SvgTextStandsAtItsAdvances)
{
    constexpr uint8_t kShiftJis = 128;
    struct Case {
        const char *name;
        int escapement;
        const char *face;
        uint8_t charset;
        std::string text;
        std::vector<int> advances;
        std::vector<double> xs;
    } cases[] = {
        {"narrower than the face", 0, "Arial", 0, "HHHH", {6, 6, 6, 6}, {20, 26, 32, 38}},
        {"wider than the face", 0, "Arial", 0, "HHHH", {22, 22, 22, 22}, {20, 42, 64, 86}},
        {"uneven", 0, "Times New Roman", 0, "Wi.M", {18, 3, 9, 20}, {20, 38, 41, 50}},
        {"turned, in its frame", 300, "Arial", 0, "HHH", {20, 20, 20}, {0, 20, 40}},
        {"DBCS", 0, "MS Mincho", kShiftJis, "\x82\xa0\x61\x82\xa2", {1, 2, 3, 4, 5}, {20, 23, 26}},
    };
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        Metafile m = canvas(200, 100);
        m.font(-20, 0, c.escapement, 400, c.face, c.charset).select(0);
        m.record(fn::EXTTEXTOUT, extTextOutParams(20, 60, c.text, c.advances));
        m.eof();
        const Svg svg = svgOf(m.bare());
        ASSERT_TRUE(svg.clean()) << svg.complaint();
        xmlNode *text = svg.only("//svg:text");
        ASSERT_NE(text, nullptr);
        const std::vector<double> xs = numbersIn(attribute(text, "x"));
        ASSERT_EQ(xs.size(), c.xs.size()) << attribute(text, "x");
        for (size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], c.xs[i], 1e-3) << i;
        const std::string transform = attribute(text, "transform");
        if (c.escapement)
            EXPECT_EQ(numbersIn(transform), (std::vector<double>{20, 60, -c.escapement / 10.0}))
                << transform;
        else
            EXPECT_EQ(transform, "");
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// A positive height is the cell's, ascent and descent together: its em is smaller than that of
// the same negative height, which is the em's, by the face's em over its cell; a width condenses
// the face by the average character width its OS/2 table states. Liberation Sans, Arial's
// stand-in, has an em of 2048 units, a cell of 1854 + 434 and an average width of 1187.
TEST_F(SvgTest, FontHeightAndWidthMeasureTheFace)
{
    Metafile m = canvas(300, 100);
    m.font(-40, 0, 0, 400, "Arial").select(0);
    m.record(fn::TEXTOUT, textOutParams(10, 10, "em"));
    m.font(40, 0, 0, 400, "Arial").select(1);
    m.record(fn::TEXTOUT, textOutParams(100, 10, "cell"));
    m.font(-40, 20, 0, 400, "Arial").select(2);
    m.record(fn::TEXTOUT, textOutParams(200, 10, "width"));
    m.eof();
    const Svg svg = svgOf(m.bare());
    ASSERT_TRUE(svg.clean()) << svg.complaint();
    const std::vector<xmlNode *> texts = svg.select("//svg:text");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(numbersIn(attribute(texts[0], "font-size")), std::vector<double>{40});
    const std::vector<double> cell = numbersIn(attribute(texts[1], "font-size"));
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_NEAR(cell[0], 40.0 * 2048 / (1854 + 434), 0.01);
    const std::vector<double> across = numbersIn(attribute(texts[2], "transform"));
    ASSERT_EQ(across.size(), 4u) << attribute(texts[2], "transform"); // translate, then scale
    EXPECT_NEAR(across[2], 20 / (40.0 * 1187 / 2048), 1e-3);
    EXPECT_EQ(across[3], 1);
}

// A hatch on an opaque background has an element of the background colour under it, the same
// shape with no outline; on a transparent one only the hatch is drawn.
TEST_F(SvgTest, HatchBackgroundIsPaintedOnlyWhenOpaque)
{
    struct Case {
        const char *name;
        int mode; // SETBKMODE
        bool painted;
    } cases[] = {{"opaque", 2, true}, {"transparent", 1, false}};
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Case &c) {
        Metafile m = canvas(64, 64);
        m.record(fn::SETBKMODE, {c.mode}).record(fn::SETBKCOLOR, Params().color(0, 0, 255));
        m.pen(PS_NULL, 0, 0, 0, 0).select(0).brush(BS_HATCHED, 0, 0, 0, 4).select(1);
        m.rectangle(8, 8, 56, 48);
        m.eof();
        const Svg svg = svgOf(m.bare());
        ASSERT_TRUE(svg.clean()) << svg.complaint();
        xmlNode *hatch = svg.only("//svg:rect[starts-with(@fill, 'url(#')]");
        const std::vector<xmlNode *> back = svg.select("//*[@fill = '#0000ff']");
        ASSERT_EQ(back.size(), c.painted ? 1u : 0u);
        if (!c.painted || !hatch)
            return;
        xmlNode *under = back[0];
        EXPECT_TRUE(xmlStrEqual(under->name, xml("rect")));
        for (const char *name : {"x", "y", "width", "height"})
            EXPECT_EQ(attribute(under, name), attribute(hatch, name)) << name;
        EXPECT_EQ(attribute(under, "stroke"), "none");
        EXPECT_EQ(xmlXPathCmpNodes(under, hatch), 1) << "the background comes first";
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// The lines of a hatch's pattern tile run the way GDI draws the style as the picture is seen,
// y growing downwards in the view box: the forward diagonal falls to the right, the backward one
// rises. The tile is 8 output pixels square at any scale: 8 units, scaled by the units of an
// output pixel.
TEST_F(SvgTest, HatchLinesRunTheirWay)
{
    struct Case {
        int hatch;
        std::set<std::string> lines;
    } cases[] = {
        {0, {"across"}},            // HS_HORIZONTAL
        {1, {"down"}},              // HS_VERTICAL
        {2, {"falling"}},           // HS_FDIAGONAL, "\"
        {3, {"rising"}},            // HS_BDIAGONAL, "/"
        {4, {"across", "down"}},    // HS_CROSS
        {5, {"falling", "rising"}}, // HS_DIAGCROSS
    };
    struct Scale {
        int16_t unitsPerInch; // 0: a bare picture, a unit to the output pixel
        double unitsPerPixel;
    } scales[] = {{0, 1}, {1440, 15}};
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](const Scale &scale, const Case &c) {
        const int side = int(64 * scale.unitsPerPixel);
        Metafile m = canvas(side, side);
        m.record(fn::SETBKMODE, {1});
        m.pen(PS_NULL, 0, 0, 0, 0).select(0).brush(BS_HATCHED, 0, 0, 0, c.hatch).select(1);
        m.rectangle(0, 0, side, side);
        m.eof();
        const PlaceableBox box{0, 0, int16_t(side), int16_t(side), scale.unitsPerInch};
        const Svg svg = svgOf(scale.unitsPerInch ? m.placeable(box) : m.bare());
        ASSERT_TRUE(svg.clean()) << svg.complaint();
        const xmlNode *lines = svg.only("//svg:pattern/svg:path");
        ASSERT_NE(lines, nullptr);
        const xmlNode *tile = lines->parent;
        EXPECT_EQ(attribute(tile, "patternUnits"), "userSpaceOnUse");
        EXPECT_EQ(attribute(tile, "width"), "8");
        EXPECT_EQ(attribute(tile, "height"), "8");
        const std::string transform = attribute(tile, "patternTransform");
        const size_t scaled = transform.find("scale(");
        ASSERT_NE(scaled, std::string::npos) << transform;
        EXPECT_EQ(numbersIn(transform.substr(scaled)), std::vector<double>{scale.unitsPerPixel})
            << transform;
        EXPECT_EQ(lineDirections(attribute(lines, "d")), c.lines) << attribute(lines, "d");
    };
    for (const Scale &scale : scales)
        for (const Case &c : cases) {
            SCOPED_TRACE("hatch " + std::to_string(c.hatch) + " at " +
                         std::to_string(scale.unitsPerInch) + " units to the inch");
            check(scale, c);
        }
}

// A solid line ends round, a dashed one with the butt ends of its dashes, thin or wide, as the
// line of a pen and as the outline of a filled shape; every line joins round.
TEST_F(SvgTest, OnlySolidLinesEndRound)
{
    struct Case {
        int style; // PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT
        bool round;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, false}};
    // Each case is checked on its own, so that a case that fails stops only itself.
    const auto check = [&](int width, const Case &c) {
        Metafile m = canvas(100, 100);
        m.pen(c.style, width, 0, 0, 255).select(0).brush(BS_SOLID, 255, 0, 0).select(1);
        m.moveTo(10, 10).lineTo(90, 20).rectangle(20, 40, 80, 90);
        m.eof();
        const Svg svg = svgOf(m.bare());
        ASSERT_TRUE(svg.clean()) << svg.complaint();
        const std::vector<xmlNode *> lines = svg.select("//*[@stroke = '#0000ff']");
        ASSERT_EQ(lines.size(), 2u);
        for (const xmlNode *line : lines) {
            SCOPED_TRACE(reinterpret_cast<const char *>(line->name));
            EXPECT_EQ(attribute(line, "stroke-linecap") == "round", c.round);
            EXPECT_EQ(hasAttribute(line, "stroke-dasharray"), !c.round);
            EXPECT_EQ(attribute(line, "stroke-linejoin"), "round");
        }
    };
    for (const int width : {1, 10})
        for (const Case &c : cases) {
            SCOPED_TRACE("style " + std::to_string(c.style) + ", width " + std::to_string(width));
            check(width, c);
        }
}

// Only an image drawn larger than its pixels asks for sharp pixels (by attribute and by style),
// and is written with its pixels repeated up to about the output's (viewers may smooth it all
// the same); a reduced one is smoothed, written at its own size. The picture's 2 x 2 bitmap is
// drawn 40 output pixels square, its 40 x 40 one 20.
TEST_F(SvgTest, OnlyEnlargedImagesAreSharp)
{
    const Svg svg = svgOf(imagePicture());
    ASSERT_TRUE(svg.clean()) << svg.complaint();
    const std::vector<xmlNode *> images = svg.select("/svg:svg/svg:image");
    ASSERT_EQ(images.size(), 2u);
    struct Case {
        const char *name;
        const char *x, *y, *side;
        bool sharp;
        uint32_t pngSide;
    } cases[] = {
        {"enlarged", "10", "10", "40", true, 40},
        {"reduced", "70", "20", "20", false, 40},
    };
    for (size_t i = 0; i < images.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(attribute(images[i], "x"), c.x);
        EXPECT_EQ(attribute(images[i], "y"), c.y);
        EXPECT_EQ(attribute(images[i], "width"), c.side);
        EXPECT_EQ(attribute(images[i], "height"), c.side);
        EXPECT_EQ(hasAttribute(images[i], "image-rendering"), c.sharp);
        EXPECT_EQ(attribute(images[i], "image-rendering"), c.sharp ? "optimizeSpeed" : "");
        // Browsers keep pixels hard only by the style's value.
        EXPECT_EQ(attribute(images[i], "style"), c.sharp ? "image-rendering:pixelated" : "");
        const std::string png = pngOfDataUri(attribute(images[i], "href", kXlinkNamespace));
        EXPECT_EQ(pngSize(png), std::make_pair(c.pngSide, c.pngSide));
    }
}

} // namespace
} // namespace wmftest
