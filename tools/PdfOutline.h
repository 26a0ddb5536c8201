#pragma once

// Bookmarks and internal links for a PDF file that QPdfWriter has written.
// QPdfWriter writes neither, so they are added afterwards as an incremental
// update: new objects, new versions of the pages that get links and of the
// catalog, and a cross-reference section that points back to Qt's own.
//
// The reading functions read what a plain writer like Qt's writes: a
// cross-reference table (not a stream) and object dictionaries that are not
// compressed. They serve the manual's tests and the check after writing.

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace rv::pdf {

// A place in the document: a page, counted from 0, and the height on it in
// PDF points measured upwards from the bottom of the page.
struct Destination {
    int page = 0;
    double y = 0;
};

// One bookmark; level 1 items are the top of the outline, level 2 items are
// nested under the level 1 item before them.
struct OutlineItem {
    QString title;
    int level = 1;
    Destination to;
};

// A clickable area of a page (PDF points, y upwards) that jumps to a place.
struct LinkArea {
    int page = 0;
    QRectF rect;
    Destination to;
};

struct Navigation {
    std::vector<OutlineItem> outline;
    std::vector<LinkArea> links;
};

// Returns the PDF with the outline and the links appended, the viewer told to
// show the outline on opening; or nothing, with the reason in `error`.
std::optional<QByteArray> addNavigation(const QByteArray& pdf, const Navigation& navigation, QString* error);

// The object numbers of the pages, in page order; empty when the file cannot
// be read, with the reason in `error`.
std::vector<int> pageObjects(const QByteArray& pdf, QString* error);

// The outline (levels from the nesting) and the links that jump within the
// document, as a viewer finds them; nothing when the file cannot be read.
std::optional<Navigation> readNavigation(const QByteArray& pdf, QString* error);

// Whether the catalog asks the viewer to open with the outline shown.
bool opensWithOutline(const QByteArray& pdf);

}  // namespace rv::pdf
