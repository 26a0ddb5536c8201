// Turns the user manual, written in Markdown, into the PDF file the program
// opens from its Utilities tab:
//
//   manual-pdf MANUAL.md LOGO.jpg OUTPUT.pdf
//
// The logo heads the first page. Pictures are named relative to the Markdown
// file and made to fit the width of the page; each top-level chapter starts
// on a new page, and every page carries its number.

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

// The width a picture may take, in the layout's units (1/96 inch): the
// A4 page less the 2 cm margins that printing keeps on each side.
constexpr double kPictureWidth = 640.0;
constexpr double kLogoWidth = 300.0;

// Loads every picture the text names, and sizes it to fit the page.
bool placePictures(QTextDocument& doc, const QString& baseFolder, QTextStream& err) {
    struct Placed {
        int position;
        int length;
        QTextImageFormat format;
    };
    std::vector<Placed> pictures;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                pictures.push_back({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    }
    bool ok = true;
    for (Placed& p : pictures) {
        const QString name = p.format.name();
        const QImage image(QFileInfo(baseFolder + QLatin1Char('/') + name).absoluteFilePath());
        if (image.isNull()) {
            err << "manual-pdf: the picture " << name << " cannot be read\n";
            ok = false;
            continue;
        }
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        const double width = std::min<double>(kPictureWidth, image.width());
        p.format.setWidth(width);
        p.format.setHeight(width * image.height() / image.width());
        QTextCursor cursor(&doc);
        cursor.setPosition(p.position);
        cursor.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(p.format);
    }
    return ok;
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
    doc.setDefaultStyleSheet(QStringLiteral("code { font-family: 'DejaVu Sans Mono'; }"));
    doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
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

    QSaveFile out(args[3]);
    if (!out.open(QIODevice::WriteOnly)) {
        err << "manual-pdf: " << args[3] << " cannot be written\n";
        return 1;
    }
    {
        QPdfWriter pdf(&out);
        pdf.setTitle(QStringLiteral("Rockvisor VIREVOZA — User Manual"));
        pdf.setCreator(QStringLiteral("Quellstone Instruments"));
        // Printing keeps 2 cm margins of its own and numbers the pages.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter));
        pdf.setResolution(300);
        doc.print(&pdf);
    }
    if (!out.commit()) {
        err << "manual-pdf: " << args[3] << " cannot be written\n";
        return 1;
    }
    return 0;
}
