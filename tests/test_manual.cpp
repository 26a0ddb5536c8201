// The user manual as a PDF: the bookmarks and contents links added to what
// QPdfWriter writes, and the manual itself as manual-pdf makes it from
// docs/manual.md — its outline, the links of its contents page, the page
// numbers in its footers, and the check that no page is left half empty.
// The text of the pages is read with pdftotext, and the outline once more with
// pdftohtml (both of the Debian package poppler-utils).

#include "PdfOutline.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace rv::pdf;

namespace {

// A PDF of three pages as Qt writes it, each page with its number on it.
QByteArray threePages() {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(72);
        QPainter painter(&pdf);
        for (int page = 0; page < 3; ++page) {
            if (page > 0)
                pdf.newPage();
            painter.drawText(QPointF(100, 100), QStringLiteral("page %1").arg(page + 1));
        }
    }
    return bytes;
}

// Every entry of the newest cross-reference section points at its object:
// read here independently of the functions under test.
void expectNewestSectionPointsAtItsObjects(const QByteArray& pdf) {
    const qsizetype start = pdf.lastIndexOf("startxref");
    ASSERT_GE(start, 0);
    const qsizetype xref = pdf.mid(start + 9).trimmed().split('\n').front().trimmed().toLongLong();
    ASSERT_EQ(pdf.mid(xref, 4), "xref");
    const QList<QByteArray> words = pdf.mid(xref + 4, pdf.indexOf("trailer", xref) - xref - 4).simplified().split(' ');
    int checked = 0;
    for (qsizetype i = 0; i + 1 < words.size();) {
        const int first = words[i].toInt();
        const int count = words[i + 1].toInt();
        i += 2;
        for (int k = 0; k < count; ++k, i += 3) {
            const qsizetype offset = words[i].toLongLong();
            EXPECT_EQ(pdf.mid(offset, QByteArray::number(first + k).size() + 6),
                      QByteArray::number(first + k) + " 0 obj")
                << "object " << first + k;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(PdfOutline, AddsNestedBookmarksAndLinksAsAnUpdateThatReadsBack) {
    const QByteArray original = threePages();
    QString error;
    const std::vector<int> pages = pageObjects(original, &error);
    ASSERT_EQ(pages.size(), 3u) << error.toStdString();

    Navigation nav;
    nav.outline = {{QStringLiteral("1. Start"), 1, {0, 800}},
                   {QStringLiteral("2. Überblick — Ärger"), 1, {1, 700.5}},
                   {QStringLiteral("First section"), 2, {1, 400}},
                   {QStringLiteral("Second section"), 2, {2, 300}},
                   {QStringLiteral("3. End"), 1, {2, 100}}};
    nav.links = {{0, QRectF(QPointF(56, 700), QPointF(540, 714)), {1, 700.5}},
                 {0, QRectF(QPointF(56, 680), QPointF(540, 694)), {2, 100}}};
    const auto updated = addNavigation(original, nav, &error);
    ASSERT_TRUE(updated) << error.toStdString();

    // Qt's file stays as it was, with the update after it.
    EXPECT_TRUE(updated->startsWith(original));
    EXPECT_TRUE(updated->contains(
        "/Prev " + original.mid(original.lastIndexOf("startxref") + 9).trimmed().split('\n').front().trimmed()));
    expectNewestSectionPointsAtItsObjects(*updated);
    EXPECT_EQ(pageObjects(*updated, &error), pages);
    EXPECT_TRUE(opensWithOutline(*updated));
    EXPECT_FALSE(opensWithOutline(original));

    const auto read = readNavigation(*updated, &error);
    ASSERT_TRUE(read) << error.toStdString();
    ASSERT_EQ(read->outline.size(), nav.outline.size());
    for (std::size_t i = 0; i < nav.outline.size(); ++i) {
        EXPECT_EQ(read->outline[i].title, nav.outline[i].title);
        EXPECT_EQ(read->outline[i].level, nav.outline[i].level);
        EXPECT_EQ(read->outline[i].to.page, nav.outline[i].to.page);
        EXPECT_DOUBLE_EQ(read->outline[i].to.y, nav.outline[i].to.y);
    }
    ASSERT_EQ(read->links.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read->links[i].page, 0);
        EXPECT_EQ(read->links[i].rect, nav.links[i].rect);
        EXPECT_EQ(read->links[i].to.page, nav.links[i].to.page);
    }

    // A second update on the first: the newest outline counts, and the page's
    // links of both updates are kept.
    Navigation more;
    more.outline = {{QStringLiteral("Only"), 1, {2, 50}}};
    more.links = {{0, QRectF(10, 10, 20, 20), {2, 50}}, {1, QRectF(10, 10, 20, 20), {0, 800}}};
    const auto twice = addNavigation(*updated, more, &error);
    ASSERT_TRUE(twice) << error.toStdString();
    expectNewestSectionPointsAtItsObjects(*twice);
    const auto again = readNavigation(*twice, &error);
    ASSERT_TRUE(again) << error.toStdString();
    ASSERT_EQ(again->outline.size(), 1u);
    EXPECT_EQ(again->outline[0].title, QStringLiteral("Only"));
    std::vector<int> linkPages;
    for (const LinkArea& link : again->links)
        linkPages.push_back(link.page);
    EXPECT_EQ(linkPages, (std::vector<int>{0, 0, 0, 1}));
}

TEST(PdfOutline, RefusesWhatItCannotReadOrPlace) {
    const QByteArray pdf = threePages();
    const struct {
        const char* what;
        QByteArray bytes;
        Navigation nav;
        const char* reason;
    } cases[] = {
        {"not a PDF", "hello", {}, "startxref"},
        {"cut short", pdf.left(pdf.lastIndexOf("xref") - 10), {}, "startxref"},
        {"bookmark past the last page", pdf, {{{QStringLiteral("Away"), 1, {3, 10}}}, {}}, "Away"},
        {"level 3 bookmark", pdf, {{{QStringLiteral("Deep"), 3, {0, 10}}}, {}}, "Deep"},
        {"link to no page", pdf, {{}, {{0, QRectF(0, 0, 1, 1), {-1, 0}}}}, "page"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(addNavigation(c.bytes, c.nav, &error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.what << ": " << error.toStdString();
    }
}

// ---- The manual as manual-pdf makes it ----

struct ToolRun {
    int code = -1;
    QString err;
};

ToolRun manualPdf(const QString& markdown, const QString& logo, const QString& out) {
    QProcess p;
    p.start(QStringLiteral(MANUAL_PDF), {markdown, logo, out});
    ToolRun run;
    if (!p.waitForFinished(120000))
        return run;
    run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

QString writeLogo(const QString& folder) {
    QImage logo(400, 100, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    const QString path = QDir(folder).filePath(QStringLiteral("logo.jpg"));
    logo.save(path, "JPEG");
    return path;
}

// The text of one page (counted from 1).
QString pageText(const QString& pdf, int page) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return QStringLiteral("(pdftotext is missing: install poppler-utils)");
    QProcess p;
    p.start(tool, {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                   QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The outline as poppler reads it: each bookmark's title and page (from 1).
std::vector<std::pair<QString, int>> popplerOutline(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftohtml"),
            {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-stdout"), QStringLiteral("-q"), pdf});
    p.waitForFinished(60000);
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<std::pair<QString, int>> out;
    static const QRegularExpression item(QStringLiteral("<item page=\"(\\d+)\">([^<]*)</item>"));
    for (auto it = item.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        QString title = m.captured(2);
        title.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        out.emplace_back(title, m.captured(1).toInt());
    }
    return out;
}

QString simplified(QString text) {
    // pdftotext writes the "fi" and "fl" of DejaVu Sans as ligatures.
    text.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB02), QStringLiteral("fl"));
    return text.simplified();
}

class Manual : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<QTemporaryDir>();
        pdfPath_ = folder_->filePath(QStringLiteral("RockvisorManual.pdf"));
        run_ = manualPdf(QStringLiteral(ROCKVISOR_MANUAL_MD), writeLogo(folder_->path()), pdfPath_);
        QFile file(pdfPath_);
        if (file.open(QIODevice::ReadOnly))
            bytes_ = file.readAll();
    }
    static void TearDownTestSuite() { folder_.reset(); }

    // The headings of the Markdown file, "# " and "## ", after the title.
    static std::vector<OutlineItem> headingsOfTheSource() {
        QFile source(QStringLiteral(ROCKVISOR_MANUAL_MD));
        source.open(QIODevice::ReadOnly | QIODevice::Text);
        std::vector<OutlineItem> out;
        bool title = true;
        bool code = false;
        for (const QString& line : QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("```")))
                code = !code;
            if (code)
                continue;
            const int level = line.startsWith(QLatin1String("# ")) ? 1 : line.startsWith(QLatin1String("## ")) ? 2 : 0;
            if (level == 0)
                continue;
            if (std::exchange(title, false))
                continue;
            out.push_back({line.mid(level + 1).trimmed(), level, {}});
        }
        return out;
    }

    static inline std::unique_ptr<QTemporaryDir> folder_;
    static inline QString pdfPath_;
    static inline ToolRun run_;
    static inline QByteArray bytes_;
};

TEST_F(Manual, BookmarksFollowTheChaptersAndSectionsAndLeadToTheirPages) {
    ASSERT_EQ(run_.code, 0) << run_.err.toStdString();
    QString error;
    const auto nav = readNavigation(bytes_, &error);
    ASSERT_TRUE(nav) << error.toStdString();
    const int pages = static_cast<int>(pageObjects(bytes_, &error).size());
    EXPECT_GE(pages, 14);  // every chapter starts a page
    EXPECT_TRUE(opensWithOutline(bytes_));

    const std::vector<OutlineItem> expected = headingsOfTheSource();
    ASSERT_GE(expected.size(), 14u);
    ASSERT_EQ(nav->outline.size(), expected.size());
    int previousPage = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const OutlineItem& item = nav->outline[i];
        EXPECT_EQ(item.title, expected[i].title);
        EXPECT_EQ(item.level, expected[i].level);
        // In the order of the text, each on the page that shows it, near its top
        // for a chapter (A4 is 842 points high).
        EXPECT_GE(item.to.page, previousPage) << item.title.toStdString();
        previousPage = item.to.page;
        EXPECT_TRUE(simplified(pageText(pdfPath_, item.to.page + 1)).contains(item.title))
            << item.title.toStdString() << " is not on page " << item.to.page + 1;
        if (item.level == 1) {
            EXPECT_GT(item.to.y, 700) << item.title.toStdString();
        }
    }
    // A PDF reader of its own finds the same.
    const auto poppler = popplerOutline(pdfPath_);
    ASSERT_EQ(poppler.size(), nav->outline.size());
    for (std::size_t i = 0; i < poppler.size(); ++i) {
        EXPECT_EQ(poppler[i].first, nav->outline[i].title);
        EXPECT_EQ(poppler[i].second, nav->outline[i].to.page + 1);
    }
}

TEST_F(Manual, TheContentsListEveryHeadingWithItsPageAndLinkToIt) {
    ASSERT_EQ(run_.code, 0) << run_.err.toStdString();
    QString error;
    const auto nav = readNavigation(bytes_, &error);
    ASSERT_TRUE(nav) << error.toStdString();
    const QString contents = simplified(pageText(pdfPath_, 1));
    ASSERT_TRUE(contents.contains(QStringLiteral("Contents")));
    // One link per heading, on the first page, one below the other, each
    // leading where the heading's bookmark leads; the line names that page.
    ASSERT_EQ(nav->links.size(), nav->outline.size());
    double previousTop = 1e9;
    for (std::size_t i = 0; i < nav->links.size(); ++i) {
        const LinkArea& link = nav->links[i];
        const OutlineItem& item = nav->outline[i];
        EXPECT_EQ(link.page, 0);
        EXPECT_EQ(link.to.page, item.to.page) << item.title.toStdString();
        EXPECT_DOUBLE_EQ(link.to.y, item.to.y);
        EXPECT_LT(link.rect.top(), previousTop);
        previousTop = link.rect.top();
        EXPECT_GT(link.rect.width(), 400);  // the whole line, up to its page number
        const QRegularExpression line(QRegularExpression::escape(item.title) + QStringLiteral(" (\\d+)"));
        const auto m = line.match(contents);
        ASSERT_TRUE(m.hasMatch()) << item.title.toStdString();
        EXPECT_EQ(m.captured(1).toInt(), item.to.page + 1) << item.title.toStdString();
    }
    // The Markdown file's own list of chapters is not printed as well.
    EXPECT_EQ(contents.count(QStringLiteral("1. What the program is for")), 1);
}

TEST_F(Manual, EveryPageButTheTitlePageCarriesItsNumber) {
    ASSERT_EQ(run_.code, 0) << run_.err.toStdString();
    QString error;
    const int pages = static_cast<int>(pageObjects(bytes_, &error).size());
    ASSERT_GE(pages, 14) << error.toStdString();
    EXPECT_FALSE(pageText(pdfPath_, 1).contains(QRegularExpression(QStringLiteral("Page \\d"))));
    for (int page = 2; page <= pages; ++page) {
        const QString text = pageText(pdfPath_, page);
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Page %1\\s*$").arg(page)))) << "page " << page;
    }
}

// Pictures that do not fit the rest of a page: made smaller, or placed after
// the paragraph that follows them; when neither helps, the page is named.
TEST(ManualPictures, APictureThatDoesNotFitNeverLeavesAHalfEmptyPage) {
    QTemporaryDir dir;
    const QString logo = writeLogo(dir.path());
    const QString paragraph =
        QStringLiteral("The ground moves a little every day, and each anchor of the bolt moves with the "
                       "rock around it, so that the readings of a month tell how the drift settles. ")
            .repeated(4);
    const struct {
        const char* what;
        int paragraphsBefore;  // each some five lines
        int pictureHeight;     // logical pixels, 500 wide
        QString after;         // what follows the picture
        bool ok;
    } cases[] = {
        {"fits as it is", 4, 300, QStringLiteral("## Next\n\nText."), true},
        {"fits made a little smaller", 4, 500, QStringLiteral("## Next\n\nText."), true},
        {"the paragraphs after it move before it", 4, 600,
         (paragraph + QStringLiteral("\n\n")).repeated(3) + QStringLiteral("## Next\n\nText."), true},
        {"nothing to move: the page is named", 4, 600, QStringLiteral("## Next\n\nText."), false},
    };
    for (const auto& c : cases) {
        QImage picture(500, c.pictureHeight, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("picture.png"))));
        QString markdown = QStringLiteral("# Title\n\nIntroduction.\n\n# 1. Chapter\n\n");
        for (int i = 0; i < c.paragraphsBefore; ++i)
            markdown += paragraph + QStringLiteral("\n\n");
        markdown +=
            QStringLiteral("![A picture](picture.png)\n\n") + c.after + QStringLiteral("\n\n# 2. Last\n\nEnd.\n");
        QFile file(dir.filePath(QStringLiteral("m.md")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(markdown.toUtf8());
        file.close();
        const ToolRun run = manualPdf(file.fileName(), logo, dir.filePath(QStringLiteral("m.pdf")));
        EXPECT_EQ(run.code, c.ok ? 0 : 1) << c.what << ": " << run.err.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(run.err.contains(QStringLiteral("page 2 is only"))) << c.what << ": " << run.err.toStdString();
        }
    }
}

}  // namespace
