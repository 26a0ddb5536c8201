/*
 * Reads and extends PDF files that use a classic cross-reference table. PdfFile follows the
 * startxref offset and the chain of /Prev sections to map object numbers to byte offsets, keeps
 * the newest trailer, and walks the page tree from the catalog. addNavigation checks the requested
 * bookmarks and links, builds the outline objects, the link annotations and new versions of the
 * touched pages and of the catalog, then appends them with a new cross-reference section and a
 * trailer whose /Prev leads to the old one, leaving the original bytes untouched. readNavigation
 * goes the other way, rebuilding outline levels from the /First and /Next nesting and links from
 * each page's /Annots. Every public function reads the file afresh through a PdfFile of its own.
 */
#include "PdfOutline.h"

#include <QRegularExpression>

#include <cctype>

#include <map>
#include <set>

namespace rv::pdf {

namespace {

// The objects of a file, as its cross-reference sections place them.
class PdfFile {
public:
    // Follows the chain newest first: the section at startxref, then each /Prev in turn. Because
    // offsets_ keeps the first entry it gets for a number, objects of newer sections hide their
    // older versions. Fails on a loop, on a missing table, or on a newest trailer that lacks /Size
    // or /Root.
    bool read(const QByteArray& data, QString* error) {
        data_ = data;
        const qsizetype start = data.lastIndexOf("startxref");
        if (start < 0)
            return fail(error, QStringLiteral("no startxref"));
        bool ok = false;
        // "startxref" is 9 bytes long, so the token after it is the offset of the newest section.
        lastXref_ = nextToken(start + 9).toLongLong(&ok);
        if (!ok)
            return fail(error, QStringLiteral("no cross-reference offset"));
        qint64 section = lastXref_;
        // Offsets already read; a /Prev that leads back to one of them would otherwise loop
        // forever.
        std::set<qint64> seen;
        while (section >= 0) {
            if (!seen.insert(section).second)
                return fail(error, QStringLiteral("the cross-reference sections form a loop"));
            QByteArray sectionTrailer;
            if (!readSection(section, &sectionTrailer))
                return fail(error, QStringLiteral("no cross-reference table at offset %1").arg(section));
            // Only the first section read, the newest, sets the trailer, since it describes the
            // file as it now stands.
            if (trailer_.isEmpty())
                trailer_ = sectionTrailer;
            // A section without /Prev ends the chain.
            section = -1;
            const auto prev = integerEntry(sectionTrailer, "Prev");
            if (prev)
                section = *prev;
        }
        const auto size = integerEntry(trailer_, "Size");
        const auto root = reference(trailer_, "Root");
        if (!size || !root)
            return fail(error, QStringLiteral("the trailer names no /Size or /Root"));
        // In a PDF /Size is one more than the highest object number, so it is also the first
        // number free for new objects.
        size_ = static_cast<int>(*size);
        root_ = *root;
        return true;
    }

    // The dictionary of an object (what lies before a stream, if any).
    QByteArray object(int number) const {
        // The offset must point exactly at "N 0 obj"; another generation or a wrong offset gives
        // an empty result. The text ends at endobj, or earlier at the first "stream" keyword, so a
        // stream's data is never returned.
        const auto it = offsets_.find(number);
        if (it == offsets_.end())
            return {};
        const QByteArray head = QByteArray::number(number) + " 0 obj";
        if (data_.mid(it->second, head.size()) != head)
            return {};
        const qsizetype from = it->second + head.size();
        qsizetype end = data_.indexOf("endobj", from);
        if (end < 0)
            return {};
        const qsizetype stream = data_.indexOf("stream", from);
        if (stream >= 0 && stream < end)
            end = stream;
        return data_.mid(from, end - from).trimmed();
    }

    // What the first group of `pattern` (with %1 standing for the key)
    // matches in a dictionary.
    static std::optional<QString> entry(const QByteArray& dict, const char* key, const char* pattern) {
        // The key goes into the pattern through QString::arg, and only the first match anywhere in
        // the dictionary counts, nested dictionaries included.
        const QRegularExpression re(QString::fromLatin1(pattern).arg(QLatin1String(key)));
        const auto m = re.match(QString::fromLatin1(dict));
        if (!m.hasMatch())
            return std::nullopt;
        return m.captured(1);
    }

    // A reference `/Key n 0 R` in a dictionary.
    static std::optional<int> reference(const QByteArray& dict, const char* key) {
        // The generation is matched but dropped: "/Root 1 0 R" gives 1.
        const auto text = entry(dict, key, R"(/%1\s+(\d+)\s+\d+\s+R)");
        return text ? std::optional<int>(text->toInt()) : std::nullopt;
    }

    static std::optional<qint64> integerEntry(const QByteArray& dict, const char* key) {
        // The lookahead refuses a number that starts a reference. In "/Size 12 0 R" every split of
        // the digits leaves "0 R" or "2 0 R" ahead, so there is no match; in "/Prev 1234 /Root 1 0
        // R" a "/" comes before any R, so 1234 is taken.
        const auto text = entry(dict, key, R"(/%1\s+(\d+)(?![\d\s]*R))");
        return text ? std::optional<qint64>(text->toLongLong()) : std::nullopt;
    }

    // The contents of the array `/Key [ ... ]`, without the brackets.
    static std::optional<QByteArray> arrayEntry(const QByteArray& dict, const char* key) {
        // The contents stop at the first "]", so an array that holds another array is cut short.
        const auto text = entry(dict, key, R"(/%1\s*\[([^\]]*)\])");
        return text ? std::optional<QByteArray>(text->toLatin1()) : std::nullopt;
    }

    // Collects the object number of every "n g R" triple in order, ignoring the generation: "[3 0
    // R 7 0 R]" gives 3 and 7.
    static std::vector<int> references(const QByteArray& text) {
        std::vector<int> out;
        static const QRegularExpression re(QStringLiteral("(\\d+)\\s+\\d+\\s+R"));
        for (auto it = re.globalMatch(QString::fromLatin1(text)); it.hasNext();)
            out.push_back(it.next().captured(1).toInt());
        return out;
    }

    // Pages come in the order a depth-first walk of the tree meets them, which is page order; any
    // unreadable node empties the whole result and puts the reason in `error`.
    std::vector<int> pages(QString* error) const {
        const QByteArray catalog = object(root_);
        const auto tree = reference(catalog, "Pages");
        if (!tree) {
            fail(error, QStringLiteral("the catalog names no page tree"));
            return {};
        }
        std::vector<int> out;
        std::set<int> visited;
        if (!collectPages(*tree, out, visited)) {
            fail(error, QStringLiteral("the page tree cannot be read"));
            return {};
        }
        return out;
    }

    const QByteArray& data() const { return data_; }
    const QByteArray& trailer() const { return trailer_; }
    qint64 lastXref() const { return lastXref_; }
    int size() const { return size_; }
    int root() const { return root_; }

private:
    // Sets the reason only when the caller asked for one, and returns false so callers can return
    // its result directly.
    static bool fail(QString* error, const QString& why) {
        if (error)
            *error = why;
        return false;
    }

    // Skips whitespace, then takes bytes up to the next whitespace; at the end of the data the
    // token is empty, which then fails the number conversion in read.
    QByteArray nextToken(qsizetype from) const {
        while (from < data_.size() && std::isspace(static_cast<unsigned char>(data_[from])))
            ++from;
        qsizetype end = from;
        while (end < data_.size() && !std::isspace(static_cast<unsigned char>(data_[end])))
            ++end;
        return data_.mid(from, end - from);
    }

    // Adds the in-use entries of the table at `at` to offsets_ and hands back that section's
    // trailer dictionary. The table must start with "xref" exactly at the offset, and its text up
    // to the next "trailer" is split into whitespace-separated tokens.
    bool readSection(qint64 at, QByteArray* trailer) {
        if (at < 0 || at >= data_.size() || data_.mid(at, 4) != "xref")
            return false;
        const qsizetype trailerAt = data_.indexOf("trailer", at);
        if (trailerAt < 0)
            return false;
        const QList<QByteArray> lines = data_.mid(at + 4, trailerAt - at - 4).simplified().split(' ');
        // Subsections: "first count", then count entries "offset generation n|f".
        qsizetype i = 0;
        while (i + 1 < lines.size()) {
            bool ok1 = false;
            bool ok2 = false;
            const int first = lines[i].toInt(&ok1);
            const int count = lines[i + 1].toInt(&ok2);
            // Each entry takes three tokens, so the subsection "0 3" needs 2 + 9 = 11 tokens from
            // i; fewer tokens, or a header that is no number, fails the section.
            if (!ok1 || !ok2 || i + 2 + 3 * qsizetype(count) > lines.size())
                return false;
            i += 2;
            for (int k = 0; k < count; ++k, i += 3) {
                // Only entries marked n are in use, so free entries add nothing; the generation
                // token is not checked.
                if (lines[i + 2] == "n")
                    offsets_.emplace(first + k, lines[i].toLongLong());  // an earlier (newer) section wins
            }
        }
        // The trailer dictionary runs from the first "<<" after "trailer" up to "startxref" and is
        // trimmed, so it always starts with "<<".
        const qsizetype open = data_.indexOf("<<", trailerAt);
        const qsizetype close = data_.indexOf("startxref", trailerAt);
        if (open < 0 || close < 0)
            return false;
        *trailer = data_.mid(open, close - open).trimmed();
        return true;
    }

    // A node met twice fails the whole walk, which stops loops and shared nodes. A node whose
    // dictionary lacks /Type /Pages counts as a page, so a leaf needs no /Type at all; an inner
    // node must have a /Kids array, whose children are walked in order.
    bool collectPages(int node, std::vector<int>& out, std::set<int>& visited) const {
        if (!visited.insert(node).second)
            return false;
        const QByteArray dict = object(node);
        if (dict.isEmpty())
            return false;
        static const QRegularExpression pagesType(QStringLiteral("/Type\\s*/Pages\\b"));
        if (!pagesType.match(QString::fromLatin1(dict)).hasMatch()) {
            out.push_back(node);
            return true;
        }
        const auto kids = arrayEntry(dict, "Kids");
        if (!kids)
            return false;
        for (const int kid : references(*kids)) {
            if (!collectPages(kid, out, visited))
                return false;
        }
        return true;
    }

    // The whole file; every offset indexes into it.
    QByteArray data_;
    // Object number → byte offset of its newest in-use version.
    std::map<int, qint64> offsets_;
    QByteArray trailer_;
    // Offset of the newest cross-reference section, which the /Prev of an update must name.
    qint64 lastXref_ = -1;
    int size_ = 0;
    int root_ = 0;
};

// Fixed notation with two decimals and never an exponent: 3.14159 gives 3.14.
QByteArray number(double v) { return QByteArray::number(v, 'f', 2); }

// A text string as UTF-16 with its byte order mark, which every viewer reads.
QByteArray textString(const QString& text) {
    // Each UTF-16 code unit becomes four upper-case hex digits after the FEFF mark, so "Ab" gives
    // <FEFF00410062>. A character outside the basic plane is written as its two surrogate units.
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

// Reads /Title in the form textString writes, or as a literal string. A hex string starting with
// FE FF is read as big-endian UTF-16, and a trailing odd byte is dropped; any other hex string is
// read as Latin-1. In the literal form each backslash is dropped and the character after it kept,
// so "\(" gives "(". A dictionary with no title gives an empty string.
QString readTextString(const QByteArray& dict) {
    static const QRegularExpression hexRe(QStringLiteral("/Title\\s*<([0-9A-Fa-f\\s]*)>"));
    const auto hex = hexRe.match(QString::fromLatin1(dict));
    if (hex.hasMatch()) {
        const QByteArray bytes = QByteArray::fromHex(hex.captured(1).toLatin1());
        if (bytes.startsWith("\xFE\xFF")) {
            QString out;
            for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
                out += QChar(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                                   static_cast<unsigned char>(bytes[i + 1])));
            return out;
        }
        return QString::fromLatin1(bytes);
    }
    static const QRegularExpression literalRe(QStringLiteral("/Title\\s*\\(((?:[^()\\\\]|\\\\.)*)\\)"));
    const auto literal = literalRe.match(QString::fromLatin1(dict));
    QString out = literal.captured(1);
    out.replace(QRegularExpression(QStringLiteral("\\\\(.)")), QStringLiteral("\\1"));
    return out;
}

// Precondition: to.page indexes `pages`, which addNavigation checks before building anything. /XYZ
// takes left 0, the given top and zoom 0, which keeps the viewer's zoom: page object 12 and y 700
// give "[12 0 R /XYZ 0 700.00 0]".
QByteArray destination(const std::vector<int>& pages, const Destination& to) {
    return "[" + QByteArray::number(pages[static_cast<std::size_t>(to.page)]) + " 0 R /XYZ 0 " + number(to.y) + " 0]";
}

// Reads only an explicit /Dest array whose page is in `pageIndex`; named destinations, actions and
// pages outside the document give nothing. The height comes only from /XYZ, whose second argument
// is the top; any other kind, or /XYZ with fewer arguments, leaves y at 0.
std::optional<Destination> readDestination(const QByteArray& dict, const std::map<int, int>& pageIndex) {
    static const QRegularExpression re(QStringLiteral("/Dest\\s*\\[\\s*(\\d+)\\s+\\d+\\s+R\\s*/(\\w+)([^\\]]*)\\]"));
    const auto m = re.match(QString::fromLatin1(dict));
    if (!m.hasMatch())
        return std::nullopt;
    const auto page = pageIndex.find(m.captured(1).toInt());
    if (page == pageIndex.end())
        return std::nullopt;
    Destination to;
    to.page = page->second;
    const QStringList args = m.captured(3).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (m.captured(2) == QLatin1String("XYZ") && args.size() >= 2)
        to.y = args[1].toDouble();
    return to;
}

// Replaces the dictionary's closing ">>" by `extra` and ">>".
QByteArray withEntries(QByteArray dict, const QByteArray& extra) {
    // Precondition: `dict` contains ">>". The last one is used, so the entries land in the
    // outermost dictionary and not in a nested one that closes earlier.
    const qsizetype close = dict.lastIndexOf(">>");
    dict.insert(close, extra + '\n');
    return dict;
}

QByteArray withoutEntry(QByteArray dict, const QString& pattern) {
    // Removes every match of `pattern`, not just the first.
    return QString::fromLatin1(dict).remove(QRegularExpression(pattern)).toLatin1();
}

// Reads `pdf` into `file` and returns its pages; empty when it cannot be read.
std::vector<int> readPages(PdfFile& file, const QByteArray& pdf, QString* error) {
    // A file whose page tree is empty also gives an empty list, and callers treat that like a
    // failure.
    if (!file.read(pdf, error))
        return {};
    return file.pages(error);
}

}  // namespace

std::vector<int> pageObjects(const QByteArray& pdf, QString* error) {
    PdfFile file;
    return readPages(file, pdf, error);
}

// Every bookmark and link is checked before any object is built, so a bad entry returns nothing
// and no update is partly written.
std::optional<QByteArray> addNavigation(const QByteArray& pdf, const Navigation& navigation, QString* error) {
    PdfFile file;
    const std::vector<int> pages = readPages(file, pdf, error);
    if (pages.empty())
        return std::nullopt;
    // Pages count from 0: with 3 pages only 0, 1 and 2 pass.
    const auto badPage = [&](int page) { return page < 0 || static_cast<std::size_t>(page) >= pages.size(); };
    for (const OutlineItem& item : navigation.outline) {
        if (badPage(item.to.page) || item.level < 1 || item.level > 2) {
            if (error)
                *error = QStringLiteral("the bookmark \"%1\" points to no page").arg(item.title);
            return std::nullopt;
        }
    }
    for (const LinkArea& link : navigation.links) {
        if (badPage(link.page) || badPage(link.to.page)) {
            if (error)
                *error = QStringLiteral("a link lies on or points to a page the document does not have");
            return std::nullopt;
        }
    }

    // New objects are numbered from the old /Size on: first the outline root, then one per
    // bookmark in their order, then one per link. `next` ends up as the new /Size.
    int next = file.size();
    std::map<int, QByteArray> objects;  // number → dictionary

    // The outline: a root, the level 1 items under it, level 2 items under
    // the level 1 item before them (or the root when there is none).
    const int outlineRoot = next++;
    struct Node {
        int object;
        int parent;
        std::vector<std::size_t> children;
    };
    std::vector<Node> nodes;
    std::vector<std::size_t> top;
    // One node is pushed per item, in order, so node indexes equal outline indexes, and `top` and
    // `children` hold such indexes. Items A(1), B(2), C(2), D(1) give top [0, 3] and A's children
    // [1, 2]; a level 2 item that comes before any level 1 item joins the top.
    for (std::size_t i = 0; i < navigation.outline.size(); ++i) {
        const OutlineItem& item = navigation.outline[i];
        Node node{next++, outlineRoot, {}};
        if (item.level == 2 && !top.empty()) {
            node.parent = nodes[top.back()].object;
            nodes[top.back()].children.push_back(i);
        } else {
            top.push_back(i);
        }
        nodes.push_back(node);
    }
    // /First and /Last name the first and last of `siblings` and /Count gives how many there are;
    // a leaf gets nothing. The trailing space lets the next entry follow.
    const auto siblingsEntries = [&](const std::vector<std::size_t>& siblings) {
        QByteArray out;
        if (!siblings.empty())
            out += "/First " + QByteArray::number(nodes[siblings.front()].object) + " 0 R /Last " +
                   QByteArray::number(nodes[siblings.back()].object) + " 0 R /Count " +
                   QByteArray::number(static_cast<qsizetype>(siblings.size())) + ' ';
        return out;
    };
    // Writes each sibling's dictionary with its /Parent, its /Prev and /Next neighbours and its
    // own children's entries. The outline is only two levels deep, so the top items and then each
    // top item's children are all it is needed for.
    const auto linkSiblings = [&](const std::vector<std::size_t>& siblings) {
        for (std::size_t k = 0; k < siblings.size(); ++k) {
            const std::size_t i = siblings[k];
            QByteArray dict = "<< /Title " + textString(navigation.outline[i].title) + " /Parent " +
                              QByteArray::number(nodes[i].parent) + " 0 R ";
            if (k > 0)
                dict += "/Prev " + QByteArray::number(nodes[siblings[k - 1]].object) + " 0 R ";
            if (k + 1 < siblings.size())
                dict += "/Next " + QByteArray::number(nodes[siblings[k + 1]].object) + " 0 R ";
            dict += siblingsEntries(nodes[i].children);
            dict += "/Dest " + destination(pages, navigation.outline[i].to) + " >>";
            objects[nodes[i].object] = dict;
        }
    };
    linkSiblings(top);
    for (const std::size_t i : top)
        linkSiblings(nodes[i].children);
    // The root names the first and last top items.
    objects[outlineRoot] = "<< /Type /Outlines " + siblingsEntries(top) + ">>";

    // The links, and a new version of each page that carries some.
    std::map<int, std::vector<int>> annotations;  // page index → annotation objects
    for (const LinkArea& link : navigation.links) {
        const int object = next++;
        // normalized() makes left ≤ right and top ≤ bottom. With y pointing upwards, top is the
        // lower edge, so /Rect comes out as lower-left x, lower-left y, upper-right x, upper-right
        // y.
        const QRectF r = link.rect.normalized();
        // /Border [0 0 0] draws no frame around the area.
        objects[object] = "<< /Type /Annot /Subtype /Link /Rect [" + number(r.left()) + ' ' + number(r.top()) + ' ' +
                          number(r.right()) + ' ' + number(r.bottom()) + "] /Border [0 0 0] /Dest " +
                          destination(pages, link.to) + " >>";
        annotations[link.page].push_back(object);
    }
    // A page may hold its annotations in one of three ways. A reference to an array object has
    // that object rewritten and the page left as it is; an array inside the page dictionary is
    // extended in place; with no /Annots at all, the entry is added.
    for (const auto& [page, list] : annotations) {
        const int object = pages[static_cast<std::size_t>(page)];
        QByteArray dict = file.object(object);
        QByteArray refs;
        for (const int a : list)
            refs += QByteArray::number(a) + " 0 R ";
        const qsizetype annots = dict.indexOf("/Annots");
        if (const auto array = PdfFile::reference(dict, "Annots")) {
            // Qt keeps the page's annotations in an array object of their own.
            QByteArray existing = file.object(*array);
            const qsizetype close = existing.lastIndexOf(']');
            if (!existing.startsWith('[') || close < 0) {
                if (error)
                    *error = QStringLiteral("the links of page %1 cannot be extended").arg(page + 1);
                return std::nullopt;
            }
            // The new references go before the closing bracket, after whatever the array already
            // holds.
            existing.insert(close, ' ' + refs);
            objects[*array] = existing;
            continue;
        }
        if (annots >= 0) {
            const qsizetype open = dict.indexOf('[', annots);
            const qsizetype close = dict.indexOf(']', annots);
            // Only whitespace may lie between the 7 characters of "/Annots" and its "["; anything
            // else there is refused rather than rewritten.
            if (open < 0 || close < open || !dict.mid(annots + 7, open - annots - 7).trimmed().isEmpty()) {
                if (error)
                    *error = QStringLiteral("the links of page %1 cannot be extended").arg(page + 1);
                return std::nullopt;
            }
            dict.insert(close, ' ' + refs);
        } else {
            dict = withEntries(dict, "/Annots [" + refs.trimmed() + "]");
        }
        objects[object] = dict;
    }

    // Any /Outlines and /PageMode the catalog had are dropped first, so the new catalog never
    // names either of them twice.
    QByteArray catalog = file.object(file.root());
    catalog = withoutEntry(catalog, QStringLiteral("/Outlines\\s+\\d+\\s+\\d+\\s+R"));
    catalog = withoutEntry(catalog, QStringLiteral("/PageMode\\s*/\\w+"));
    objects[file.root()] =
        withEntries(catalog, "/Outlines " + QByteArray::number(outlineRoot) + " 0 R /PageMode /UseOutlines");

    // The update itself: the objects, their cross-reference section and a
    // trailer that leads back to the one before.
    QByteArray out = pdf;
    // The first appended object has to start on a line of its own.
    if (!out.endsWith('\n'))
        out += '\n';
    std::map<int, qint64> offsets;
    for (const auto& [object, dict] : objects) {
        // `objects` is ordered by number, so the offsets come out ascending and the sections below
        // can group them.
        offsets[object] = out.size();
        out += QByteArray::number(object) + " 0 obj\n" + dict + "\nendobj\n";
    }
    const qint64 xref = out.size();
    out += "xref\n";
    // Groups runs of consecutive numbers into subsections: objects 1, 5, 6 and 7 give "1 1" and "5
    // 3". Each entry is exactly 20 bytes: a 10-digit offset, a space, generation 00000, a space,
    // n, a space and the newline.
    for (auto it = offsets.begin(); it != offsets.end();) {
        auto end = it;
        int count = 0;
        while (end != offsets.end() && end->first == it->first + count) {
            ++end;
            ++count;
        }
        out += QByteArray::number(it->first) + ' ' + QByteArray::number(count) + '\n';
        for (; it != end; ++it)
            out += QByteArray::number(it->second).rightJustified(10, '0') + " 00000 n \n";
    }
    // The newest trailer keeps /Root and every other entry; only /Size and /Prev are replaced. The
    // new ones go right after its opening "<<", and /Prev names the section this update builds on.
    QByteArray trailer = file.trailer();
    trailer = withoutEntry(trailer, QStringLiteral("/Size\\s+\\d+"));
    trailer = withoutEntry(trailer, QStringLiteral("/Prev\\s+\\d+"));
    trailer.insert(2, " /Size " + QByteArray::number(next) + " /Prev " + QByteArray::number(file.lastXref()));
    out += "trailer\n" + trailer + "\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Any failure in the outline fails the whole read, while a link that cannot be read is only
// skipped.
std::optional<Navigation> readNavigation(const QByteArray& pdf, QString* error) {
    PdfFile file;
    const std::vector<int> pages = readPages(file, pdf, error);
    if (pages.empty())
        return std::nullopt;
    // Page object number → page index, used to turn /Dest page references back into Destination
    // pages.
    std::map<int, int> pageIndex;
    for (std::size_t i = 0; i < pages.size(); ++i)
        pageIndex[pages[i]] = static_cast<int>(i);

    Navigation nav;
    std::set<int> visited;
    // Walks the items from `first` along /Next, each followed by its children.
    const auto walk = [&](auto&& self, std::optional<int> item, int level) -> bool {
        while (item) {
            // An item seen before anywhere in the outline means a loop or a shared item, and the
            // read fails.
            if (!visited.insert(*item).second)
                return false;
            const QByteArray dict = file.object(*item);
            const auto to = readDestination(dict, pageIndex);
            if (dict.isEmpty() || !to)
                return false;
            nav.outline.push_back({readTextString(dict), level, *to});
            if (!self(self, PdfFile::reference(dict, "First"), level + 1))
                return false;
            item = PdfFile::reference(dict, "Next");
        }
        return true;
    };
    // A catalog without /Outlines gives an empty outline, not an error.
    if (const auto outlines = PdfFile::reference(file.object(file.root()), "Outlines")) {
        if (!walk(walk, PdfFile::reference(file.object(*outlines), "First"), 1)) {
            if (error)
                *error = QStringLiteral("the outline cannot be read");
            return std::nullopt;
        }
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const QByteArray page = file.object(pages[i]);
        auto annots = PdfFile::arrayEntry(page, "Annots");
        // The brackets of an /Annots array object are blanked out, so its references parse just
        // like the contents of an inline array.
        if (const auto array = PdfFile::reference(page, "Annots"))
            annots = file.object(*array).replace('[', ' ').replace(']', ' ');
        if (!annots)
            continue;
        for (const int a : PdfFile::references(*annots)) {
            const QByteArray dict = file.object(a);
            const auto to = readDestination(dict, pageIndex);
            const auto rect = PdfFile::arrayEntry(dict, "Rect");
            // Annotations that are not links, that jump outside the document, or that lack a /Rect
            // are passed over silently, as are rects that do not hold four numbers.
            if (!dict.contains("/Link") || !to || !rect)
                continue;
            const QList<QByteArray> v = rect->simplified().split(' ');
            if (v.size() != 4)
                continue;
            // The area is built from the two corners as written, without normalizing them.
            const QRectF area(QPointF(v[0].toDouble(), v[1].toDouble()), QPointF(v[2].toDouble(), v[3].toDouble()));
            nav.links.push_back({static_cast<int>(i), area, *to});
        }
    }
    return nav;
}

bool opensWithOutline(const QByteArray& pdf) {
    PdfFile file;
    if (!file.read(pdf, nullptr))
        return false;
    // Matches only the exact text "/PageMode /UseOutlines" with one space, as addNavigation writes
    // it; a file that cannot be read gives false.
    return file.object(file.root()).contains("/PageMode /UseOutlines");
}

}  // namespace rv::pdf
