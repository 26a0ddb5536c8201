/*
 * Builds a word-processor document in memory and writes it as a zip package of WordprocessingML
 * parts. Calls such as typeText and insertPageBreak add runs to the last paragraph of the story
 * story_ points at, which is the body, the header or the footer. Each run keeps the bold and point
 * size in force when it was made. insertPicture reads, checks and sizes a JPEG once, keeps it in
 * pictures_, and records its index in the story that shows it so that the story's relationship
 * list can name the file. parts() turns the stories, their relationships, the content types, the
 * core properties and a styles part into named byte arrays, and save() zips them into a .partial
 * file that then replaces the target.
 */
#include "reports/WordDocument.h"

#include "platform/Errors.h"
#include "store/DatabaseFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QXmlStreamWriter>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace rv {

namespace {

// Namespace URIs of the package's XML. The prefixes for them are bound in each part, in storyXml
// and parts().
const QString W = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString R = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString WP = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
const QString A = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString PIC = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");
const QString PKG_REL = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString OFFICE_REL = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// A4 with 2.5 cm margins, in twentieths of a point.
constexpr int kPageWidthTw = 11906;
constexpr int kPageHeightTw = 16838;
constexpr int kMarginTw = 1417;

// Each part is written into its own byte array, with a standalone XML declaration. finish ends the
// document, which closes any element still open, and returns the bytes.
struct Xml {
    QByteArray bytes;
    QXmlStreamWriter w{&bytes};
    Xml() { w.writeStartDocument(QStringLiteral("1.0"), true); }
    QByteArray finish() {
        w.writeEndDocument();
        return bytes;
    }
};

// One entry of a relationships part: the Id a story refers to, the kind of target, and the
// target's path.
void relationship(QXmlStreamWriter& w, const QString& id, const QString& type, const QString& target) {
    w.writeEmptyElement(QStringLiteral("Relationship"));
    w.writeAttribute(QStringLiteral("Id"), id);
    w.writeAttribute(QStringLiteral("Type"), type);
    w.writeAttribute(QStringLiteral("Target"), target);
}

// The common form of a WordprocessingML property, with a single w:val attribute.
void wVal(QXmlStreamWriter& w, const QString& element, const QString& value) {
    w.writeEmptyElement(W, element);
    w.writeAttribute(W, QStringLiteral("val"), value);
}

// Writes no run properties when the run is plain and has no size of its own, so the run takes the
// styles part's defaults. Sizes are in half-points, so 9 points is written as 18.
void runFormat(QXmlStreamWriter& w, bool bold, int points) {
    if (!bold && points <= 0)
        return;
    w.writeStartElement(W, QStringLiteral("rPr"));
    if (bold) {
        w.writeEmptyElement(W, QStringLiteral("b"));
        w.writeEmptyElement(W, QStringLiteral("bCs"));
    }
    if (points > 0) {
        wVal(w, QStringLiteral("sz"), QString::number(points * 2));
        wVal(w, QStringLiteral("szCs"), QString::number(points * 2));
    }
    w.writeEndElement();
}

// Writes `parts` as a zip package at `path`; throws when it cannot.
void writePackage(const std::vector<std::pair<QString, QByteArray>>& parts, const QString& path) {
    int code = 0;
    // ZIP_TRUNCATE empties an existing file. An error when opening is turned into text from
    // libzip's code and thrown with the permission-denied number.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw RvError(err::PermissionDenied, why + QLatin1Char(' ') + QDir::toNativeSeparators(path));
    }
    // Discarding drops everything that was added, so nothing is written, and it frees the handle
    // before the throw leaves this function.
    auto fail = [&](const QString& why) {
        zip_discard(zip);
        throw RvError(err::PermissionDenied, why + QLatin1Char(' ') + QDir::toNativeSeparators(path));
    };
    for (const auto& [name, data] : parts) {
        // The buffers live in `parts` until the package is closed.
        zip_source_t* source = zip_source_buffer(zip, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        if (!source)
            fail(QString::fromUtf8(zip_strerror(zip)));
        const zip_int64_t index = zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // A source that was not added still belongs to the caller, so it is freed here.
        if (index < 0) {
            zip_source_free(source);
            fail(QString::fromUtf8(zip_strerror(zip)));
        }
        // Pictures are compressed already.
        if (name.endsWith(QStringLiteral(".jpeg")))
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // zip_close is where the entries are compressed and written. When it fails the handle is still
    // open, so fail discards it.
    if (zip_close(zip) != 0)
        fail(QString::fromUtf8(zip_strerror(zip)));
}

}  // namespace

// Every typing call works on paragraphs.back(), so each story, the footer included, needs one
// paragraph before the first call.
WordDocument::WordDocument() {
    // A new document and its header each hold one empty paragraph.
    body_.paragraphs.emplace_back();
    header_.paragraphs.emplace_back();
    footer_.paragraphs.emplace_back();
}

// Takes a snapshot of the current bold and point size, so later setBold and setFontSize calls do
// not change runs already typed.
WordDocument::Run WordDocument::run(Run::Kind kind) const {
    Run r;
    r.kind = kind;
    r.bold = bold_;
    r.points = points_;
    return r;
}

// Empty text adds no run.
void WordDocument::typeText(const QString& text) {
    if (text.isEmpty())
        return;
    Run r = run(Run::Kind::Text);
    r.text = text;
    story_->paragraphs.back().runs.push_back(std::move(r));
}

// The new paragraph takes over the centring and the wrap indent of the one before, while bold and
// size stay with the runs. So one centreParagraph or setWrapIndent lasts until it is changed.
void WordDocument::typeParagraph() {
    Paragraph next;
    next.centred = story_->paragraphs.back().centred;
    next.wrapIndent = story_->paragraphs.back().wrapIndent;
    story_->paragraphs.push_back(std::move(next));
}

void WordDocument::centreParagraph() { story_->paragraphs.back().centred = true; }

// A negative indent is stored as 0, which storyXml treats as no indent.
void WordDocument::setWrapIndent(int twips) { story_->paragraphs.back().wrapIndent = std::max(0, twips); }

// The break is a run of the current paragraph, so text typed after it starts on the next page.
void WordDocument::insertPageBreak() { story_->paragraphs.back().runs.push_back(run(Run::Kind::PageBreak)); }

void WordDocument::insertPageNumber() { story_->paragraphs.back().runs.push_back(run(Run::Kind::PageNumber)); }

void WordDocument::insertPageCount() { story_->paragraphs.back().runs.push_back(run(Run::Kind::PageCount)); }

void WordDocument::insertPicture(const QString& jpegPath) {
    QFile file(jpegPath);
    // Existence is checked before opening, so a missing file and an unreadable one give different
    // error numbers.
    if (!QFileInfo(jpegPath).isFile())
        throw RvError(err::FileNotFound, QStringLiteral("File not found ") + QDir::toNativeSeparators(jpegPath));
    if (!file.open(QIODevice::ReadOnly))
        throw RvError(err::PermissionDenied, QStringLiteral("Permission denied ") + QDir::toNativeSeparators(jpegPath));
    Picture p;
    p.data = file.readAll();
    QImage image;
    // The bytes are decoded as JPEG to check them and to learn the size. The data kept is the
    // file's bytes, unchanged.
    if (!image.loadFromData(p.data, "JPEG") || image.isNull())
        throw RvError(err::TypeMismatch, QStringLiteral("Not a JPEG picture ") + QDir::toNativeSeparators(jpegPath));
    // Natural size from the stored resolution, then made to fit the page.
    const double dotsPerMetre = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 3780.0;
    // Sizes are in EMUs, 36,000,000 to the metre. For example, 800 × 600 pixels at 3780 dots per
    // metre give about 7,619,048 × 5,714,286.
    double cx = image.width() / dotsPerMetre * 36000000.0;
    double cy = image.height() / dotsPerMetre * 36000000.0;
    // The smallest of 1 and the two ratios scales both sides alike. A picture is therefore only
    // ever made smaller, never larger, and keeps its shape while fitting the text area.
    const double shrink = std::min({1.0, kTextWidthEmu / cx, kTextHeightEmu / cy});
    p.cx = std::llround(cx * shrink);
    p.cy = std::llround(cy * shrink);
    // Numbered over the whole document from 1, so a header picture and a body picture never share
    // a file name.
    p.name = QStringLiteral("media/image%1.jpeg").arg(pictures_.size() + 1);

    const bool inBody = story_ == &body_;
    // The body's relationships 1 to 3 are the styles, the header and the footer.
    p.relId = QStringLiteral("rId%1").arg(story_->pictures.size() + (inBody ? 4 : 1));
    // The story keeps the document-wide index, so relsXml can list the file under this relId.
    story_->pictures.push_back(static_cast<int>(pictures_.size()));
    Run r = run(Run::Kind::Picture);
    r.picture = static_cast<int>(pictures_.size());
    pictures_.push_back(std::move(p));
    story_->paragraphs.back().runs.push_back(std::move(r));
}

// Writes one story as its own part. The root is w:document for the body, wrapped around a w:body
// that ends with the section properties, and w:hdr or w:ftr for the others. Every namespace is
// declared on the root, so pictures can appear in any story.
QByteArray WordDocument::storyXml(const Story& story, Part part) const {
    const bool body = part == Part::Body;
    Xml x;
    QXmlStreamWriter& w = x.w;
    w.writeNamespace(W, QStringLiteral("w"));
    w.writeNamespace(R, QStringLiteral("r"));
    w.writeNamespace(WP, QStringLiteral("wp"));
    w.writeNamespace(A, QStringLiteral("a"));
    w.writeNamespace(PIC, QStringLiteral("pic"));
    w.writeStartElement(W, body                   ? QStringLiteral("document")
                           : part == Part::Header ? QStringLiteral("hdr")
                                                  : QStringLiteral("ftr"));
    if (body)
        w.writeStartElement(W, QStringLiteral("body"));

    for (const Paragraph& para : story.paragraphs) {
        w.writeStartElement(W, QStringLiteral("p"));
        // Paragraph properties are written only when the paragraph is centred or indented.
        if (para.centred || para.wrapIndent > 0) {
            w.writeStartElement(W, QStringLiteral("pPr"));
            // Equal left and hanging indents put the first line at the margin and the wrapped
            // lines indented by that amount, for example 200 twentieths of a point.
            if (para.wrapIndent > 0) {
                w.writeEmptyElement(W, QStringLiteral("ind"));
                w.writeAttribute(W, QStringLiteral("left"), QString::number(para.wrapIndent));
                w.writeAttribute(W, QStringLiteral("hanging"), QString::number(para.wrapIndent));
            }
            if (para.centred)
                wVal(w, QStringLiteral("jc"), QStringLiteral("center"));
            w.writeEndElement();
        }
        for (const Run& r : para.runs) {
            // A page number or page count needs its run inside a fldSimple, so it is written here
            // and skips the common run below.
            if (r.kind == Run::Kind::PageNumber || r.kind == Run::Kind::PageCount) {
                // A field the word processor fills in; "1" until it does.
                w.writeStartElement(W, QStringLiteral("fldSimple"));
                w.writeAttribute(W, QStringLiteral("instr"),
                                 r.kind == Run::Kind::PageNumber ? QStringLiteral(" PAGE ")
                                                                 : QStringLiteral(" NUMPAGES "));
                w.writeStartElement(W, QStringLiteral("r"));
                runFormat(w, r.bold, r.points);
                w.writeTextElement(W, QStringLiteral("t"), QStringLiteral("1"));
                w.writeEndElement();  // r
                w.writeEndElement();  // fldSimple
                continue;
            }
            w.writeStartElement(W, QStringLiteral("r"));
            runFormat(w, r.bold, r.points);
            switch (r.kind) {
            case Run::Kind::Text:
                w.writeStartElement(W, QStringLiteral("t"));
                // Keeps leading and repeated blanks, such as the three before each label, which
                // XML readers may otherwise collapse.
                w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                w.writeCharacters(r.text);
                w.writeEndElement();
                break;
            case Run::Kind::PageBreak:
                w.writeEmptyElement(W, QStringLiteral("br"));
                w.writeAttribute(W, QStringLiteral("type"), QStringLiteral("page"));
                break;
            // Already written above; listed so the switch names every kind.
            case Run::Kind::PageNumber:
            case Run::Kind::PageCount:
                break;
            case Run::Kind::Picture: {
                const Picture& p = pictures_[static_cast<std::size_t>(r.picture)];
                // Drawing ids are the document-wide picture index plus 1, so they are unique
                // across body, header and footer.
                const QString id = QString::number(r.picture + 1);
                const QString cx = QString::number(p.cx);
                const QString cy = QString::number(p.cy);
                w.writeStartElement(W, QStringLiteral("drawing"));
                w.writeStartElement(WP, QStringLiteral("inline"));
                // Inline pictures with no spacing around them.
                for (const char* side : {"distT", "distB", "distL", "distR"})
                    w.writeAttribute(QLatin1String(side), QStringLiteral("0"));
                w.writeEmptyElement(WP, QStringLiteral("extent"));
                w.writeAttribute(QStringLiteral("cx"), cx);
                w.writeAttribute(QStringLiteral("cy"), cy);
                w.writeEmptyElement(WP, QStringLiteral("docPr"));
                w.writeAttribute(QStringLiteral("id"), id);
                w.writeAttribute(QStringLiteral("name"), QStringLiteral("Picture ") + id);
                w.writeStartElement(WP, QStringLiteral("cNvGraphicFramePr"));
                w.writeEmptyElement(A, QStringLiteral("graphicFrameLocks"));
                w.writeAttribute(QStringLiteral("noChangeAspect"), QStringLiteral("1"));
                w.writeEndElement();
                w.writeStartElement(A, QStringLiteral("graphic"));
                w.writeStartElement(A, QStringLiteral("graphicData"));
                w.writeAttribute(QStringLiteral("uri"), PIC);
                w.writeStartElement(PIC, QStringLiteral("pic"));
                w.writeStartElement(PIC, QStringLiteral("nvPicPr"));
                w.writeEmptyElement(PIC, QStringLiteral("cNvPr"));
                w.writeAttribute(QStringLiteral("id"), id);
                // The picture's file name, without the media folder.
                w.writeAttribute(QStringLiteral("name"), p.name.section(QLatin1Char('/'), -1));
                w.writeEmptyElement(PIC, QStringLiteral("cNvPicPr"));
                w.writeEndElement();  // nvPicPr
                w.writeStartElement(PIC, QStringLiteral("blipFill"));
                w.writeEmptyElement(A, QStringLiteral("blip"));
                // Refers to the relationship with relId in this story's relationships part, which
                // relsXml writes.
                w.writeAttribute(R, QStringLiteral("embed"), p.relId);
                w.writeStartElement(A, QStringLiteral("stretch"));
                w.writeEmptyElement(A, QStringLiteral("fillRect"));
                w.writeEndElement();
                w.writeEndElement();  // blipFill
                w.writeStartElement(PIC, QStringLiteral("spPr"));
                w.writeStartElement(A, QStringLiteral("xfrm"));
                w.writeEmptyElement(A, QStringLiteral("off"));
                w.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
                w.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
                w.writeEmptyElement(A, QStringLiteral("ext"));
                w.writeAttribute(QStringLiteral("cx"), cx);
                w.writeAttribute(QStringLiteral("cy"), cy);
                w.writeEndElement();  // xfrm
                w.writeStartElement(A, QStringLiteral("prstGeom"));
                w.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
                w.writeEmptyElement(A, QStringLiteral("avLst"));
                w.writeEndElement();
                w.writeEndElement();  // spPr
                w.writeEndElement();  // pic
                w.writeEndElement();  // graphicData
                w.writeEndElement();  // graphic
                w.writeEndElement();  // inline
                w.writeEndElement();  // drawing
                break;
            }
            }
            w.writeEndElement();  // r
        }
        w.writeEndElement();  // p
    }

    if (body) {
        w.writeStartElement(W, QStringLiteral("sectPr"));
        // rId2 and rId3 must match the header and footer entries that relsXml writes for the body.
        w.writeEmptyElement(W, QStringLiteral("headerReference"));
        w.writeAttribute(W, QStringLiteral("type"), QStringLiteral("default"));
        w.writeAttribute(R, QStringLiteral("id"), QStringLiteral("rId2"));
        w.writeEmptyElement(W, QStringLiteral("footerReference"));
        w.writeAttribute(W, QStringLiteral("type"), QStringLiteral("default"));
        w.writeAttribute(R, QStringLiteral("id"), QStringLiteral("rId3"));
        // Page size and margins come from the constants above; the header and footer distances are
        // fixed.
        w.writeEmptyElement(W, QStringLiteral("pgSz"));
        w.writeAttribute(W, QStringLiteral("w"), QString::number(kPageWidthTw));
        w.writeAttribute(W, QStringLiteral("h"), QString::number(kPageHeightTw));
        w.writeEmptyElement(W, QStringLiteral("pgMar"));
        for (const char* side : {"top", "right", "bottom", "left"})
            w.writeAttribute(W, QLatin1String(side), QString::number(kMarginTw));
        w.writeAttribute(W, QStringLiteral("header"), QStringLiteral("709"));
        w.writeAttribute(W, QStringLiteral("footer"), QStringLiteral("709"));
        w.writeAttribute(W, QStringLiteral("gutter"), QStringLiteral("0"));
        w.writeEndElement();  // sectPr
        w.writeEndElement();  // body
    }
    w.writeEndElement();  // document / hdr / ftr
    return x.finish();
}

// The body's list starts with the styles, header and footer at rId1 to rId3. Each story then lists
// only its own pictures, under the relIds insertPicture gave them.
QByteArray WordDocument::relsXml(const Story& story, bool body) const {
    Xml x;
    QXmlStreamWriter& w = x.w;
    w.writeDefaultNamespace(PKG_REL);
    w.writeStartElement(PKG_REL, QStringLiteral("Relationships"));
    if (body) {
        relationship(w, QStringLiteral("rId1"), OFFICE_REL + QStringLiteral("/styles"), QStringLiteral("styles.xml"));
        relationship(w, QStringLiteral("rId2"), OFFICE_REL + QStringLiteral("/header"), QStringLiteral("header1.xml"));
        relationship(w, QStringLiteral("rId3"), OFFICE_REL + QStringLiteral("/footer"), QStringLiteral("footer1.xml"));
    }
    for (int index : story.pictures) {
        const Picture& p = pictures_[static_cast<std::size_t>(index)];
        relationship(w, p.relId, OFFICE_REL + QStringLiteral("/image"), p.name);
    }
    w.writeEndElement();
    return x.finish();
}

// Collects every part as a zip entry name and its bytes: content types, package relationships,
// core properties, the three stories each with its relationships, the styles, and the pictures.
std::vector<std::pair<QString, QByteArray>> WordDocument::parts() const {
    std::vector<std::pair<QString, QByteArray>> parts;

    {
        Xml x;
        QXmlStreamWriter& w = x.w;
        const QString ct = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
        w.writeDefaultNamespace(ct);
        w.writeStartElement(ct, QStringLiteral("Types"));
        auto byExtension = [&](const char* extension, const char* type) {
            w.writeEmptyElement(QStringLiteral("Default"));
            w.writeAttribute(QStringLiteral("Extension"), QLatin1String(extension));
            w.writeAttribute(QStringLiteral("ContentType"), QLatin1String(type));
        };
        auto byName = [&](const char* part, const char* type) {
            w.writeEmptyElement(QStringLiteral("Override"));
            w.writeAttribute(QStringLiteral("PartName"), QLatin1String(part));
            w.writeAttribute(QStringLiteral("ContentType"), QLatin1String(type));
        };
        // Defaults cover parts by extension. The main, styles, header, footer and core-properties
        // parts each need their own type by name.
        byExtension("rels", "application/vnd.openxmlformats-package.relationships+xml");
        byExtension("xml", "application/xml");
        // Matches the .jpeg names insertPicture gives, which writePackage also stores without
        // compression.
        byExtension("jpeg", "image/jpeg");
        byName("/word/document.xml",
               "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        byName("/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
        byName("/word/header1.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml");
        byName("/word/footer1.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml");
        byName("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
        w.writeEndElement();
        parts.emplace_back(QStringLiteral("[Content_Types].xml"), x.finish());
    }
    {
        Xml x;
        QXmlStreamWriter& w = x.w;
        w.writeDefaultNamespace(PKG_REL);
        w.writeStartElement(PKG_REL, QStringLiteral("Relationships"));
        relationship(w, QStringLiteral("rId1"), OFFICE_REL + QStringLiteral("/officeDocument"),
                     QStringLiteral("word/document.xml"));
        relationship(w, QStringLiteral("rId2"),
                     QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                                    "core-properties"),
                     QStringLiteral("docProps/core.xml"));
        w.writeEndElement();
        parts.emplace_back(QStringLiteral("_rels/.rels"), x.finish());
    }
    {
        Xml x;
        QXmlStreamWriter& w = x.w;
        const QString cp = QStringLiteral("http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
        const QString dc = QStringLiteral("http://purl.org/dc/elements/1.1/");
        w.writeNamespace(cp, QStringLiteral("cp"));
        w.writeNamespace(dc, QStringLiteral("dc"));
        w.writeStartElement(cp, QStringLiteral("coreProperties"));
        w.writeTextElement(dc, QStringLiteral("title"), title_);
        w.writeTextElement(dc, QStringLiteral("creator"), QStringLiteral("Rockvisor VIREVOZA"));
        w.writeEndElement();
        parts.emplace_back(QStringLiteral("docProps/core.xml"), x.finish());
    }
    parts.emplace_back(QStringLiteral("word/document.xml"), storyXml(body_, Part::Body));
    parts.emplace_back(QStringLiteral("word/_rels/document.xml.rels"), relsXml(body_, true));
    parts.emplace_back(QStringLiteral("word/header1.xml"), storyXml(header_, Part::Header));
    parts.emplace_back(QStringLiteral("word/_rels/header1.xml.rels"), relsXml(header_, false));
    parts.emplace_back(QStringLiteral("word/footer1.xml"), storyXml(footer_, Part::Footer));
    parts.emplace_back(QStringLiteral("word/_rels/footer1.xml.rels"), relsXml(footer_, false));
    {
        Xml x;
        QXmlStreamWriter& w = x.w;
        w.writeNamespace(W, QStringLiteral("w"));
        w.writeStartElement(W, QStringLiteral("styles"));
        w.writeStartElement(W, QStringLiteral("docDefaults"));
        w.writeStartElement(W, QStringLiteral("rPrDefault"));
        w.writeStartElement(W, QStringLiteral("rPr"));
        w.writeEmptyElement(W, QStringLiteral("rFonts"));
        for (const char* script : {"ascii", "hAnsi", "eastAsia", "cs"})
            w.writeAttribute(W, QLatin1String(script), QStringLiteral("Arial"));
        // 24 half-points, so plain runs are 12-point Arial, consistent with the half-point sizes
        // that runFormat writes.
        wVal(w, QStringLiteral("sz"), QStringLiteral("24"));
        wVal(w, QStringLiteral("szCs"), QStringLiteral("24"));
        w.writeEndElement();
        w.writeEndElement();  // rPrDefault
        w.writeStartElement(W, QStringLiteral("pPrDefault"));
        w.writeStartElement(W, QStringLiteral("pPr"));
        // No space after paragraphs, so an empty paragraph is the only gap between lines.
        w.writeEmptyElement(W, QStringLiteral("spacing"));
        w.writeAttribute(W, QStringLiteral("after"), QStringLiteral("0"));
        w.writeAttribute(W, QStringLiteral("line"), QStringLiteral("276"));
        w.writeAttribute(W, QStringLiteral("lineRule"), QStringLiteral("auto"));
        w.writeEndElement();
        w.writeEndElement();  // pPrDefault
        w.writeEndElement();  // docDefaults
        w.writeStartElement(W, QStringLiteral("style"));
        w.writeAttribute(W, QStringLiteral("type"), QStringLiteral("paragraph"));
        w.writeAttribute(W, QStringLiteral("default"), QStringLiteral("1"));
        w.writeAttribute(W, QStringLiteral("styleId"), QStringLiteral("Normal"));
        wVal(w, QStringLiteral("name"), QStringLiteral("Normal"));
        w.writeEmptyElement(W, QStringLiteral("qFormat"));
        w.writeEndElement();  // style
        w.writeEndElement();  // styles
        parts.emplace_back(QStringLiteral("word/styles.xml"), x.finish());
    }
    // Each picture is stored under word/, with the name its relationships use.
    for (const Picture& p : pictures_)
        parts.emplace_back(QStringLiteral("word/") + p.name, p.data);
    return parts;
}

void WordDocument::save(const QString& path) const {
    // All parts are built before any file is touched.
    const auto package = parts();
    const QString partial = path + QStringLiteral(".partial");
    // A partial file left from an earlier attempt is removed first.
    QFile::remove(partial);
    try {
        // The target is replaced only after the package has been written completely. On any
        // failure the partial file is removed and the error is passed on to the caller.
        writePackage(package, partial);
        replaceFile(partial, path);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}

}  // namespace rv
