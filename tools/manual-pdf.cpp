// Turns the user manual, written in Markdown, into the PDF file the program
// opens from its Utilities tab:
//
//   manual-pdf MANUAL.md LOGO.jpg OUTPUT.pdf
//
// The logo heads the title page, and the table of contents follows the title
// block (it replaces the hand-written "Contents" list of the Markdown file);
// each top-level chapter starts on a new page. Every page but the title page
// carries its number in the footer; the chapters and their sections are the
// bookmarks of the PDF, and each line of the contents jumps to its page.
//
// Pictures are named relative to the Markdown file and placed at their
// logical size: one logical pixel is 1/96 inch, as on a screen at 100 %.
// A picture records how many of its pixels make one logical pixel in its
// resolution (the PNG's pixels per metre): 96 dpi for one, 192 dpi for two,
// as tools/manual-figures writes them. No picture is wider than the text.
//
// The pages are laid out here, not by the printing of Qt, so that the program
// can check them: a picture that does not fit the rest of a page is made
// smaller (down to 80 % of its size) or placed after the paragraph that
// follows it, a heading never ends a page, and the program fails, naming the
// page, when a page that does not end a chapter is less than two-thirds full.

#include "PdfOutline.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>
#include <QTextStream>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

// The layout's unit is 1/96 inch. The page is A4, with 2 cm margins at the
// sides and the top and 2.6 cm at the bottom, where the footer sits.
constexpr double kUnitsPerInch = 96.0;
constexpr double kUnitsPerCm = kUnitsPerInch / 2.54;
constexpr double kPageWidth = 21.0 * kUnitsPerCm;
constexpr double kPageHeight = 29.7 * kUnitsPerCm;
constexpr double kSideMargin = 2.0 * kUnitsPerCm;
constexpr double kTopMargin = 2.0 * kUnitsPerCm;
constexpr double kBottomMargin = 2.6 * kUnitsPerCm;
constexpr double kTextWidth = kPageWidth - 2 * kSideMargin;
constexpr double kBodyHeight = kPageHeight - kTopMargin - kBottomMargin;
constexpr double kPointsPerUnit = 72.0 / kUnitsPerInch;  // PDF points
constexpr int kResolution = 300;                         // of the PDF's drawing
constexpr double kLogoWidth = 300.0;
// A page that does not end a chapter is at least this full.
constexpr double kLeastFill = 2.0 / 3.0;
// A picture is made smaller to fit the rest of a page down to this share.
constexpr double kLeastPictureScale = 0.8;

const QString kTitle = QStringLiteral("Rockvisor VIREVOZA — User Manual");

// Marks of the blocks this program adds or treats apart.
enum Property {
    NaturalHeight = QTextFormat::UserProperty + 1,  // of a picture, in units
    ContentsEntry,                                  // the heading (index) a line of the contents stands for
    KeptWithNext,                                   // a heading moved to the next page to stay with its text
};

bool isPicture(const QTextBlock& block) {
    return block.text() == QString(QChar::ObjectReplacementCharacter) && block.begin().fragment().isValid() &&
           block.begin().fragment().charFormat().isImageFormat();
}

bool inRootFrame(const QTextDocument& doc, const QTextBlock& block) {
    return doc.frameAt(block.position()) == doc.rootFrame();
}

// The chapters (level 1, after the title) and their sections (level 2).
struct Heading {
    QTextBlock block;
    int level;
};

std::vector<Heading> headings(const QTextDocument& doc) {
    std::vector<Heading> out;
    bool title = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level < 1 || level > 2 || block.blockFormat().hasProperty(ContentsEntry))
            continue;
        if (level == 1 && title) {
            title = false;
            continue;
        }
        out.push_back({block, level});
    }
    return out;
}

// The size of a picture: its pixels over the pixels that make one logical
// pixel, which its resolution records (96 dpi: one; 192 dpi: two); never
// wider than the text nor taller than most of a page.
QSizeF logicalSize(const QImage& image) {
    const double dotsPerMeterAt96 = kUnitsPerInch / 0.0254;
    const double ratio = std::max(1.0, std::round(image.dotsPerMeterX() / dotsPerMeterAt96 * 4.0) / 4.0);
    const QSizeF size(image.width() / ratio, image.height() / ratio);
    const QSizeF room(kTextWidth, 0.9 * kBodyHeight);
    if (size.width() <= room.width() && size.height() <= room.height())
        return size;
    return size.scaled(room, Qt::KeepAspectRatio);
}

void setPictureSize(QTextDocument& doc, const QTextBlock& block, double width, double height) {
    const QTextFragment fragment = block.begin().fragment();
    QTextImageFormat format = fragment.charFormat().toImageFormat();
    format.setWidth(width);
    format.setHeight(height);
    QTextCursor cursor(&doc);
    cursor.setPosition(fragment.position());
    cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
}

// Loads every picture the text names, at its logical size.
bool placePictures(QTextDocument& doc, const QString& baseFolder, QTextStream& err) {
    std::vector<QTextBlock> pictures;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().isValid() && it.fragment().charFormat().isImageFormat() && !isPicture(block)) {
                err << "manual-pdf: the picture " << it.fragment().charFormat().toImageFormat().name()
                    << " shares its paragraph with text; give it a paragraph of its own\n";
                return false;
            }
        }
        if (isPicture(block))
            pictures.push_back(block);
    }
    bool ok = true;
    for (const QTextBlock& block : pictures) {
        const QTextFragment fragment = block.begin().fragment();
        QTextImageFormat format = fragment.charFormat().toImageFormat();
        const QString name = format.name();
        const QImage image(QFileInfo(baseFolder + QLatin1Char('/') + name).absoluteFilePath());
        if (image.isNull()) {
            err << "manual-pdf: the picture " << name << " cannot be read\n";
            ok = false;
            continue;
        }
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        const QSizeF size = logicalSize(image);
        format.setWidth(size.width());
        format.setHeight(size.height());
        format.setProperty(NaturalHeight, size.height());
        QTextCursor cursor(&doc);
        cursor.setPosition(fragment.position());
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    return ok;
}

// The Markdown file lists its chapters by hand, for readers of the file
// itself; the PDF has its own contents, with page numbers, instead.
void removeWrittenContents(QTextDocument& doc) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.text().trimmed() != QLatin1String("Contents") || block.blockFormat().headingLevel() != 0)
            continue;
        QTextBlock end = block.next();
        if (!end.isValid() || !end.textList())
            return;
        QTextList* list = end.textList();
        while (end.next().isValid() && end.next().textList() == list)
            end = end.next();
        QTextCursor cursor(&doc);
        cursor.setPosition(block.position() - 1);
        cursor.setPosition(end.position() + end.length() - 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        return;
    }
}

// The contents, after the title block and before the first chapter: one line
// per heading, its page number at the right margin (filled in later).
void insertContents(QTextDocument& doc, const std::vector<Heading>& list) {
    if (list.empty())
        return;
    QTextCursor cursor(&doc);
    const QTextBlock before = list.front().block.previous();
    cursor.setPosition(before.position() + before.length() - 1);

    QTextBlockFormat titleFormat;
    titleFormat.setTopMargin(28);
    titleFormat.setBottomMargin(10);
    titleFormat.setProperty(ContentsEntry, -1);
    QTextCharFormat titleChars;
    titleChars.setFontPointSize(16);
    titleChars.setFontWeight(QFont::Bold);
    cursor.insertBlock(titleFormat, titleChars);
    cursor.insertText(QStringLiteral("Contents"));

    for (std::size_t i = 0; i < list.size(); ++i) {
        QTextBlockFormat entry;
        entry.setProperty(ContentsEntry, static_cast<int>(i));
        const double indent = list[i].level == 1 ? 0 : 24;
        // Tab positions count from the indented edge.
        entry.setTabPositions({QTextOption::Tab(kTextWidth - indent - 1, QTextOption::RightTab)});
        entry.setLeftMargin(indent);
        entry.setTopMargin(list[i].level == 1 ? 7 : 1);
        entry.setBottomMargin(1);
        QTextCharFormat chars;
        chars.setFontPointSize(10);
        chars.setFontWeight(list[i].level == 1 ? QFont::Bold : QFont::Normal);
        cursor.insertBlock(entry, chars);
        cursor.insertText(list[i].block.text() + QLatin1Char('\t') + QStringLiteral("00"));
    }
}

std::vector<QTextBlock> contentsEntries(const QTextDocument& doc) {
    std::vector<QTextBlock> out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().hasProperty(ContentsEntry) && block.blockFormat().property(ContentsEntry).toInt() >= 0)
            out.push_back(block);
    }
    return out;
}

// Where the lines of a block lie in the paginated document.
struct Span {
    double top = 0;  // of the first line
    double bottom = 0;
    double lastTop = 0;  // of the last line
};

int pageAt(double y) { return static_cast<int>(std::floor((y + 0.01) / kBodyHeight)); }

// The top of a line as it is drawn: a line that would cross the end of a page
// is drawn at the top of the next one, though its position may not say so.
double lineTop(double top, double height) {
    if (height < kBodyHeight && pageAt(top) != pageAt(top + height - 0.5))
        return (pageAt(top) + 1) * kBodyHeight;
    return top;
}

Span span(const QTextDocument& doc, const QTextBlock& block) {
    const QPointF origin = doc.documentLayout()->blockBoundingRect(block).topLeft();
    const QTextLayout* layout = block.layout();
    Span s;
    if (layout->lineCount() == 0) {
        s.top = s.bottom = s.lastTop = origin.y();
        return s;
    }
    const QTextLine first = layout->lineAt(0);
    s.top = lineTop(origin.y() + first.y(), first.height());
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    s.lastTop = lineTop(origin.y() + last.y(), last.height());
    s.bottom = s.lastTop + last.height();
    return s;
}

// How far down each page the text reaches, and the pages chapters start on.
struct Pagination {
    std::vector<double> reach;
    std::set<int> chapterStarts;
    int pages() const { return static_cast<int>(reach.size()); }
    bool endsChapter(int page) const { return page + 1 >= pages() || chapterStarts.count(page + 1) > 0; }
};

Pagination paginate(const QTextDocument& doc) {
    (void)doc.documentLayout()->documentSize();
    Pagination p;
    p.reach.assign(static_cast<std::size_t>(std::max(1, doc.pageCount())), 0.0);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        const QPointF origin = doc.documentLayout()->blockBoundingRect(block).topLeft();
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double top = lineTop(origin.y() + line.y(), line.height());
            const int page = pageAt(top);
            if (page < 0 || page >= p.pages())
                continue;
            p.reach[static_cast<std::size_t>(page)] =
                std::max(p.reach[static_cast<std::size_t>(page)], top + line.height() - page * kBodyHeight);
        }
        if ((block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) &&
            !block.blockFormat().boolProperty(KeptWithNext))
            p.chapterStarts.insert(pageAt(span(doc, block).top));
    }
    return p;
}

void setKeptWithNext(const QTextBlock& heading, bool kept) {
    QTextBlockFormat format = heading.blockFormat();
    format.setPageBreakPolicy(kept ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto);
    format.setProperty(KeptWithNext, kept);
    QTextCursor(heading).setBlockFormat(format);
}

// Moves a picture to after the block that follows it.
void movePictureAfter(QTextDocument& doc, const QTextBlock& picture, const QTextBlock& target) {
    const QTextImageFormat image = picture.begin().fragment().charFormat().toImageFormat();
    const QTextBlockFormat blockFormat = picture.blockFormat();
    const QTextCharFormat charFormat = picture.charFormat();
    QTextCursor cursor(&doc);
    cursor.setPosition(picture.position() - 1);
    cursor.setPosition(picture.position() + picture.length() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setPosition(target.position() + target.length() - 1);
    cursor.insertBlock(blockFormat, charFormat);
    cursor.insertImage(image);
}

bool movable(const QTextDocument& doc, const QTextBlock& block) {
    return block.isValid() && block.blockFormat().headingLevel() == 0 && inRootFrame(doc, block) && !isPicture(block) &&
           !(block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
}

// One step towards pages without holes; false when there is nothing more to do.
bool improvePagination(QTextDocument& doc) {
    const Pagination p = paginate(doc);
    // A heading stays with the text it heads.
    for (const Heading& h : headings(doc)) {
        const QTextBlock next = h.block.next();
        if (!next.isValid() || h.block.blockFormat().boolProperty(KeptWithNext))
            continue;
        if (pageAt(span(doc, next).top) > pageAt(span(doc, h.block).lastTop)) {
            setKeptWithNext(h.block, true);
            return true;
        }
    }
    for (int page = 0; page < p.pages(); ++page) {
        if (p.endsChapter(page) || p.reach[static_cast<std::size_t>(page)] >= kLeastFill * kBodyHeight)
            continue;
        // The block that opens the next page made this one end early.
        QTextBlock opener;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            if (inRootFrame(doc, block) && pageAt(span(doc, block).top) > page) {
                opener = block;
                break;
            }
        }
        if (!opener.isValid())
            return false;
        QTextBlock heading;
        QTextBlock picture = opener;
        if (opener.blockFormat().boolProperty(KeptWithNext)) {
            heading = opener;
            picture = opener.next();
        }
        if (!isPicture(picture))
            return false;
        const QTextImageFormat image = picture.begin().fragment().charFormat().toImageFormat();
        const Span pictureSpan = span(doc, picture);
        // The room left, less what the heading and the line around the picture take.
        double room = kBodyHeight - p.reach[static_cast<std::size_t>(page)] - 12;
        if (heading.isValid())
            room -= pictureSpan.top - span(doc, heading).top;
        room -= (pictureSpan.bottom - pictureSpan.top) - image.height();
        const double natural = image.property(NaturalHeight).toDouble();
        if (room >= kLeastPictureScale * natural && room < image.height()) {
            const double scale = room / image.height();
            setPictureSize(doc, picture, image.width() * scale, image.height() * scale);
        } else if (movable(doc, picture.next())) {
            movePictureAfter(doc, picture, picture.next());
        } else {
            return false;
        }
        if (heading.isValid())
            setKeptWithNext(heading, false);
        return true;
    }
    return false;
}

// Fills the page numbers into the contents; true when they were right already.
bool numberContents(QTextDocument& doc) {
    const std::vector<Heading> list = headings(doc);
    bool unchanged = true;
    for (const QTextBlock& entry : contentsEntries(doc)) {
        const int index = entry.blockFormat().property(ContentsEntry).toInt();
        const QString number = QString::number(pageAt(span(doc, list[static_cast<std::size_t>(index)].block).top) + 1);
        const int tab = entry.text().lastIndexOf(QLatin1Char('\t'));
        if (entry.text().mid(tab + 1) == number)
            continue;
        unchanged = false;
        QTextCursor cursor(&doc);
        cursor.setPosition(entry.position() + tab + 1);
        cursor.setPosition(entry.position() + entry.length() - 1, QTextCursor::KeepAnchor);
        cursor.insertText(number);
    }
    return unchanged;
}

// PDF points, y upwards, of a height on a page of the layout.
double pdfY(double yOnPage) { return (kPageHeight - kTopMargin - yOnPage) * kPointsPerUnit; }

rv::pdf::Navigation navigation(const QTextDocument& doc) {
    rv::pdf::Navigation nav;
    const std::vector<Heading> list = headings(doc);
    std::vector<rv::pdf::Destination> places;
    for (const Heading& h : list) {
        const double top = span(doc, h.block).top;
        const int page = pageAt(top);
        // A little above the heading, so that it shows whole.
        const rv::pdf::Destination to{page, std::min(kPageHeight * kPointsPerUnit, pdfY(top - page * kBodyHeight) + 8)};
        places.push_back(to);
        nav.outline.push_back({h.block.text(), h.level, to});
    }
    for (const QTextBlock& entry : contentsEntries(doc)) {
        const Span s = span(doc, entry);
        const int page = pageAt(s.top);
        const double top = s.top - page * kBodyHeight;
        const double bottom = s.bottom - page * kBodyHeight;
        const QRectF rect(QPointF(kSideMargin * kPointsPerUnit, pdfY(bottom)),
                          QPointF((kSideMargin + kTextWidth) * kPointsPerUnit, pdfY(top)));
        nav.links.push_back(
            {page, rect, places[static_cast<std::size_t>(entry.blockFormat().property(ContentsEntry).toInt())]});
    }
    return nav;
}

void drawPages(const QTextDocument& doc, QPdfWriter& pdf) {
    QPainter painter(&pdf);
    const double scale = static_cast<double>(kResolution) / kUnitsPerInch;
    QFont footerFont(QStringLiteral("DejaVu Sans"));
    footerFont.setPointSizeF(8);
    const int pages = doc.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            pdf.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.translate(kSideMargin, kTopMargin - page * kBodyHeight);
        QAbstractTextDocumentLayout::PaintContext context;
        // A little room at the sides for the borders of tables.
        context.clip = QRectF(-4, page * kBodyHeight, kTextWidth + 8, kBodyHeight);
        painter.setClipRect(context.clip);
        context.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        if (page == 0)
            continue;  // the title page has no number
        // The footer: a thin rule, the title at the left, the page at the right.
        const double ruleY = (kPageHeight - kBottomMargin + 0.5 * kUnitsPerCm) * scale;
        const double left = kSideMargin * scale;
        const double right = (kPageWidth - kSideMargin) * scale;
        painter.setPen(QPen(QColor(120, 120, 120), 0.6 * scale));
        painter.drawLine(QPointF(left, ruleY), QPointF(right, ruleY));
        painter.setFont(footerFont);
        painter.setPen(QColor(60, 60, 60));
        const QRectF band(QPointF(left, ruleY + 4 * scale), QPointF(right, ruleY + 24 * scale));
        painter.drawText(band, Qt::AlignLeft | Qt::AlignTop, kTitle);
        painter.drawText(band, Qt::AlignRight | Qt::AlignTop, QStringLiteral("Page %1").arg(page + 1));
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 4) {
        err << "usage: manual-pdf MANUAL.md LOGO.jpg OUTPUT.pdf\n";
        return 2;
    }
    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << "manual-pdf: " << args[1] << " cannot be read\n";
        return 1;
    }
    const QString markdown = QString::fromUtf8(source.readAll());

    QTextDocument doc;
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(10);
    doc.setDefaultFont(body);
    doc.setUseDesignMetrics(true);
    doc.setDocumentMargin(0);
    doc.setPageSize(QSizeF(kTextWidth, kBodyHeight));
    doc.setDefaultStyleSheet(QStringLiteral("code { font-family: 'DejaVu Sans Mono'; }"));
    doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    removeWrittenContents(doc);
    if (!placePictures(doc, QFileInfo(args[1]).absolutePath(), err))
        return 1;

    const QImage logo(args[2]);
    if (logo.isNull()) {
        err << "manual-pdf: the logo " << args[2] << " cannot be read\n";
        return 1;
    }
    {
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("logo")), logo);
        QTextCursor top(&doc);
        top.movePosition(QTextCursor::Start);
        top.insertBlock();
        top.movePosition(QTextCursor::Start);
        QTextImageFormat image;
        image.setName(QStringLiteral("logo"));
        image.setWidth(kLogoWidth);
        image.setHeight(kLogoWidth * logo.height() / logo.width());
        top.insertImage(image);
        // The new block took the title's format: it is a plain paragraph.
        QTextBlockFormat plain;
        plain.setBottomMargin(24);
        top.setBlockFormat(plain);
    }

    // Chapters begin on a page of their own; headings get some air.
    bool first = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 0)
            continue;
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setTopMargin(level == 1 ? 0 : 14);
        format.setBottomMargin(6);
        if (level == 1 && !first)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (level == 1)
            first = false;
        cursor.setBlockFormat(format);
    }
    insertContents(doc, headings(doc));
    // A table that runs on to the next page repeats its heading row there.
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setHeaderRowCount(1);
            table->setFormat(format);
        }
    }

    // Lay the pages out until the contents name the right pages and no
    // picture leaves a hole.
    bool settled = false;
    for (int round = 0; round < 200 && !settled; ++round) {
        while (improvePagination(doc)) {
        }
        settled = numberContents(doc);
    }
    const Pagination pagination = paginate(doc);
    if (!settled) {
        err << "manual-pdf: the page numbers of the contents do not settle\n";
        return 1;
    }
    for (int page = 0; page < pagination.pages(); ++page) {
        const double fill = pagination.reach[static_cast<std::size_t>(page)] / kBodyHeight;
        if (!pagination.endsChapter(page) && fill < kLeastFill) {
            err << "manual-pdf: page " << page + 1 << " is only " << qRound(fill * 100)
                << " % full, but it does not end a chapter; make the picture that follows it smaller or move it\n";
            return 1;
        }
    }

    QByteArray written;
    {
        QBuffer buffer(&written);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setTitle(kTitle);
        pdf.setCreator(QStringLiteral("Quellstone Instruments"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter));
        pdf.setResolution(kResolution);
        drawPages(doc, pdf);
    }
    QString why;
    const auto navigable = rv::pdf::addNavigation(written, navigation(doc), &why);
    if (!navigable) {
        err << "manual-pdf: the bookmarks cannot be added: " << why << '\n';
        return 1;
    }

    QSaveFile out(args[3]);
    if (!out.open(QIODevice::WriteOnly) || out.write(*navigable) != navigable->size() || !out.commit()) {
        err << "manual-pdf: " << args[3] << " cannot be written\n";
        return 1;
    }
    return 0;
}
