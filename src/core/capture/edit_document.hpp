#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "text/json.hpp"

namespace vornic {

// What a screenshot was made of, kept beside its clip so that it can be edited again: where its
// unannotated pixels lay in the frozen frame, the selection as the overlay had it, and the tools'
// shapes in the order they were drawn, in the overlay's own units (CSS pixels of a monitor of the
// given scale).
inline constexpr int64_t kEditDocumentVersion = 1;
// Bounds of what the reader takes: a typical screenshot's document is a few kilobytes.
inline constexpr size_t kEditDocumentMaxBytes = 1024 * 1024;
inline constexpr size_t kEditDocumentMaxShapes = 2000;
inline constexpr size_t kEditDocumentMaxPoints = 40000;  // numbers of one pen or highlighter stroke
inline constexpr size_t kEditDocumentMaxTextBytes = 8000;
inline constexpr double kEditDocumentMaxCoordinate = 1e6;

struct EditSource {
    uint32_t x = 0;  // frame pixels
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// How far around the selection the kept pixels reach, in frame pixels: a blur that runs past the
// selection's edge makes its edge blocks of pixels on both sides, and opened again it must find them.
inline constexpr uint32_t kEditContextMargin = 48;

struct EditDocument {
    double scale = 1.0;
    EditSource source;
    // The rectangle of the frame the kept pixels cover: the source and a margin around it, inside the
    // frame. Absent in a document as the overlay sends it; the kept pixels are then the source's.
    std::optional<EditSource> context;
    Json selection;    // {"x", "y", "w", "h"} in CSS pixels
    Json annotations;  // array of shapes, each checked member by member
};

struct EditDocumentRefusal {
    bool newer = false;  // written by a later version: the picture stays a plain image
    std::string message;
};

// Reads the document's text strictly: exactly one JSON object within kEditDocumentMaxBytes, no member
// twice, no unknown member, every shape of a known tool with each of its members of its type and in its
// range. Nesting deeper than a shape's point list is refused. A version above kEditDocumentVersion is
// refused as newer, with a message that says so.
std::expected<EditDocument, EditDocumentRefusal> read_edit_document(std::string_view text);

// The document's JSON form, as read_edit_document takes it.
Json edit_document_json(const EditDocument& doc);
std::string edit_document_text(const EditDocument& doc);

}  // namespace vornic
