/*
 * Checks the reader and writer of edit documents on plain strings, with no session or history
 * involved. typical() supplies one valid document; the tests change a copy of it, dump it to text
 * and pass that to read_edit_document, so a refusal can be traced to the change. A result is
 * either a document that edit_document_json turns back into equal JSON, or an error with a message
 * and a newer flag, which separates documents of a later version from broken ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "capture/edit_document.hpp"

namespace vornic {
namespace {

// A screenshot with one shape of every drawing tool, as the overlay writes it.
Json typical() {
    // The source is the selection times the scale: 100, 50, 200, 100 by 1.5 gives 150, 75, 300,
    // 150. Tests reach shapes by position, such as 2 for the rectangle, 4 for the blur, 5 for the
    // pen, 7 for the wrapped text and 9 for the first counter, so a new shape belongs at the end.
    // The capitals in one colour show that both cases are read and that the spelling is kept.
    return Json::parse(R"({
      "version": 1, "scale": 1.5,
      "source": {"x": 150, "y": 75, "w": 300, "h": 150},
      "selection": {"x": 100, "y": 50, "w": 200, "h": 100},
      "annotations": [
        {"type": "arrow", "x1": 110, "y1": 60, "x2": 180, "y2": 90, "color": "#ff4d50", "width": 4},
        {"type": "line", "x1": 110, "y1": 60, "x2": 180, "y2": 90.5, "color": "#FF8A3D", "width": 2},
        {"type": "rect", "x": 120, "y": 70, "w": 40, "h": 20, "color": "#5294ff", "width": 8},
        {"type": "ellipse", "x": 120, "y": 70, "w": 40, "h": 20, "color": "#5294ff", "width": 8},
        {"type": "blur", "x": 120, "y": 70, "w": 40, "h": 20, "color": "#000000", "width": 4,
         "seed": "0f1e2d3c4b5a69788796a5b4c3d2e1f0"},
        {"type": "pen", "pts": [101, 51, 102.25, 53, 104, 55], "color": "#05e17a", "width": 4},
        {"type": "highlighter", "pts": [101, 51, 140, 51], "color": "#facc00", "width": 8},
        {"type": "text", "x": 130, "y": 80, "text": "Langkah pertama ✓", "color": "#ffffff", "size": 24,
         "wrap": 170},
        {"type": "text", "x": 130, "y": 95, "text": "satu baris", "color": "#ffffff", "size": 16},
        {"type": "counter", "x": 140, "y": 60, "n": 1, "color": "#7a83ff"},
        {"type": "counter", "x": 160, "y": 60, "n": 2, "color": "#7a83ff"}
      ]})");
}

// The document comes by value, so the caller's copy keeps its version.
std::string with_version(int version, Json doc) {
    doc["version"] = version;
    return doc.dump();
}

TEST(EditDocument, ATypicalDocumentIsReadWholeAndWrittenBackTheSame) {
    const std::string text = typical().dump();
    auto doc = read_edit_document(text);
    ASSERT_TRUE(doc) << doc.error().message;
    EXPECT_EQ(doc->scale, 1.5);
    EXPECT_EQ(doc->source.x, 150u);
    EXPECT_EQ(doc->source.height, 150u);
    EXPECT_EQ(doc->annotations, typical()["annotations"]);
    // Equality of the whole JSON also shows that the writer adds no context when none was read.
    EXPECT_EQ(edit_document_json(*doc), typical());
    // The core adds the kept pixels' rectangle; it is read back with the rest.
    Json kept = typical();
    // The source with 48 pixels on each side: 150 - 48 = 102, 75 - 48 = 27, 300 + 96 = 396 and 150
    // + 96 = 246.
    kept["context"] = {{"x", 102}, {"y", 27}, {"w", 396}, {"h", 246}};
    auto with_context = read_edit_document(kept.dump());
    ASSERT_TRUE(with_context) << with_context.error().message;
    EXPECT_EQ(edit_document_json(*with_context)["context"], kept["context"]);
    // Ten shapes and two texts stay well within ten kilobytes.
    EXPECT_LT(edit_document_text(*doc).size(), 10u * 1024);
}

TEST(EditDocument, ABlurWithoutASeedFromBeforeSeedsIsRead) {
    Json older = typical();
    older["annotations"][4].erase("seed");
    auto doc = read_edit_document(older.dump());
    ASSERT_TRUE(doc) << doc.error().message;
    // The blur must come back without a seed; the reader may not fill one in.
    EXPECT_EQ(doc->annotations[4], older["annotations"][4]);
}

// Each case breaks one thing of the typical document; the message names where.
TEST(EditDocument, InvalidDocumentsAreRefusedWithWhereTheyAreWrong) {
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // Sets the value at a JSON pointer in a fresh document. A member that is not there yet, such
    // as /extra or /context, is added, which is how the unknown members get in.
    auto with = [](const char* pointer, Json value) {
        Json doc = typical();
        doc[Json::json_pointer(pointer)] = std::move(value);
        return doc.dump();
    };
    // Erases a member of the shape at the given position; top-level members are out of its reach.
    auto without = [](const char* member, size_t shape) {
        Json doc = typical();
        doc["annotations"][shape].erase(member);
        return doc.dump();
    };
    // The last column is the least the message must contain, often the path to the wrong value.
    // Seeds of 31 and 33 digits stand on either side of the 32 that are accepted. The context case
    // is a well-formed rectangle, but 10 x 10 at the origin cannot hold a source that starts at
    // (150, 75).
    const Case cases[] = {
        {"not JSON", "{\"version\": 1,", "line 1"},
        {"two values", typical().dump() + " {}", "line 1"},
        {"not an object", "[1]", "document"},
        {"member twice", R"({"version": 1, "version": 1})", "version"},
        {"no version",
         [] {
             // Neither helper can erase a top-level member, so this case builds its text in a
             // lambda called on the spot.
             Json d = typical();
             d.erase("version");
             return d.dump();
         }(),
         "version"},
        {"version zero", with("/version", 0), "version"},
        {"version as text", with("/version", "1"), "version"},
        {"unknown member", with("/extra", true), "extra"},
        {"scale of zero", with("/scale", 0), "scale"},
        {"source outside bounds", with("/source/w", -3), "source.w"},
        {"empty source", with("/source/h", 0), "source"},
        {"selection as list", with("/selection", Json::array({1, 2, 3, 4})), "selection"},
        {"unknown tool", with("/annotations/0/type", "laser"), "annotations[0].type"},
        {"select is no shape", with("/annotations/0/type", "select"), "annotations[0].type"},
        {"missing member", without("x2", 0), "annotations[0].x2"},
        {"unknown member of a shape", with("/annotations/2/onclick", "x"), "onclick"},
        {"colour not hex", with("/annotations/2/color", "red"), "annotations[2].color"},
        {"colour with script", with("/annotations/2/color", "#fff\"><"), "annotations[2].color"},
        {"width negative", with("/annotations/2/width", -1), "annotations[2].width"},
        {"coordinate far away", with("/annotations/2/x", 1e300), "annotations[2].x"},
        {"odd point count", with("/annotations/5/pts", Json::array({1, 2, 3})), "annotations[5].pts"},
        {"point not a number", with("/annotations/5/pts/1", "2"), "annotations[5].pts[1]"},
        {"empty text", with("/annotations/7/text", ""), "annotations[7].text"},
        {"counter not whole", with("/annotations/9/n", 1.5), "annotations[9].n"},
        {"counter zero", with("/annotations/9/n", 0), "annotations[9].n"},
        {"shapes not a list", with("/annotations", Json::object()), "annotations"},
        {"seed with capitals", with("/annotations/4/seed", "0F1E2D3C4B5A69788796A5B4C3D2E1F0"), "annotations[4].seed"},
        {"seed of 31 digits", with("/annotations/4/seed", "0f1e2d3c4b5a69788796a5b4c3d2e1f"), "annotations[4].seed"},
        {"seed of 33 digits", with("/annotations/4/seed", "0f1e2d3c4b5a69788796a5b4c3d2e1f00"), "annotations[4].seed"},
        {"seed not hex", with("/annotations/4/seed", "0f1e2d3c4b5a69788796a5b4c3d2e1fg"), "annotations[4].seed"},
        {"seed as a number", with("/annotations/4/seed", 12345), "annotations[4].seed"},
        {"seed on a rectangle", with("/annotations/2/seed", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"), "seed"},
        {"context not around the source", with("/context", Json{{"x", 0}, {"y", 0}, {"w", 10}, {"h", 10}}),
         "context: expected a rectangle around the source"},
    };
    for (const Case& c : cases) {
        auto doc = read_edit_document(c.text);
        ASSERT_FALSE(doc) << c.name;
        // A version of zero or one written as text is invalid, not newer, so the flag has to stay
        // off for these as well.
        EXPECT_FALSE(doc.error().newer) << c.name;
        EXPECT_NE(doc.error().message.find(c.says), std::string::npos) << c.name << ": " << doc.error().message;
    }
}

TEST(EditDocument, ANewerVersionIsRefusedAsNewerWhateverElseItHolds) {
    // The second document has no scale, source, selection or annotations and holds an unknown
    // member, yet it must be reported as newer. The version therefore has to be judged before the
    // other members, or the reader would complain about those instead.
    for (const std::string& text :
         {with_version(2, typical()), with_version(7, Json{{"version", 7}, {"layers", Json::array()}})}) {
        auto doc = read_edit_document(text);
        ASSERT_FALSE(doc);
        EXPECT_TRUE(doc.error().newer);
        EXPECT_NE(doc.error().message.find("newer version"), std::string::npos) << doc.error().message;
    }
}

TEST(EditDocument, HugeOrDeepDocumentsAreBounded) {
    // Past the byte bound: refused before it is parsed.
    Json big = typical();
    // The text alone fills the bound, so the JSON around it takes the whole document past it.
    big["annotations"][7]["text"] = std::string(kEditDocumentMaxBytes, 'a');
    auto too_big = read_edit_document(big.dump());
    ASSERT_FALSE(too_big);
    EXPECT_NE(too_big.error().message.find("bytes"), std::string::npos);

    // Many shapes within the byte bound.
    Json many = typical();
    many["annotations"] = Json::array();
    // The loop runs up to and including the bound, which makes one shape too many. Each counter is
    // valid in itself, leaving the count as the only thing to refuse.
    for (size_t i = 0; i <= kEditDocumentMaxShapes; ++i)
        many["annotations"].push_back({{"type", "counter"}, {"x", 1}, {"y", 1}, {"n", 1}, {"color", "#000000"}});
    auto too_many = read_edit_document(many.dump());
    ASSERT_FALSE(too_many);
    EXPECT_NE(too_many.error().message.find("shapes"), std::string::npos);

    // A stroke of too many points, and one text too long.
    Json long_stroke = typical();
    long_stroke["annotations"][5]["pts"] = Json::array();
    // The points lie in one flat list, two numbers to a point, so adding two to the bound does not
    // change whether the count is odd or even.
    for (size_t i = 0; i < kEditDocumentMaxPoints + 2; ++i)
        long_stroke["annotations"][5]["pts"].push_back(1);
    EXPECT_FALSE(read_edit_document(long_stroke.dump()));
    Json long_text = typical();
    // Each letter is one byte, so this is exactly one byte over the bound for a text.
    long_text["annotations"][7]["text"] = std::string(kEditDocumentMaxTextBytes + 1, 'a');
    EXPECT_FALSE(read_edit_document(long_text.dump()));

    // Nesting a hundred thousand levels deep neither crashes nor is taken for points.
    std::string deep = R"({"version":1,"scale":1,"source":{"x":0,"y":0,"w":1,"h":1},)"
                       R"("selection":{"x":0,"y":0,"w":1,"h":1},"annotations":[{"type":"pen","pts":)";
    // Put together as text, so the test itself never builds or dumps a tree of that depth. The
    // brackets are balanced and the members around them complete, which leaves the nesting inside
    // pts as what is wrong.
    deep += std::string(100000, '[') + std::string(100000, ']') + R"(,"color":"#000000","width":1}]})";
    auto nested = read_edit_document(deep);
    ASSERT_FALSE(nested);
    // The document says version 1, so this has to be an ordinary error.
    EXPECT_FALSE(nested.error().newer);
}

}  // namespace
}  // namespace vornic
