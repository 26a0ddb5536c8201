#pragma once
// A word-processor document (.docx, Office Open XML) written the way a user
// types one: text goes in at the insertion point with the character format
// of the moment (bold, size), a new paragraph ends the current one, a page
// break or a picture goes in where the insertion point is. The insertion
// point is in the document's body, its primary page header or its primary
// page footer; the footer may hold the page number and the number of pages.
//
// Pictures are JPEG files; each is shown at its natural size (its pixels at
// its stored resolution, 96 dots per inch when it has none), made smaller
// when needed so that it fits the text area of the page (A4, 2.5 cm margins).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace rv {

class WordDocument {
public:
    WordDocument();

    // The character format of what is typed next.
    void setBold(bool bold) { bold_ = bold; }
    void setFontSize(int points) { points_ = points; }

    // Where typing goes: the primary page header or footer, or the body.
    void enterHeader() { story_ = &header_; }
    void leaveHeader() { story_ = &body_; }
    void enterFooter() { story_ = &footer_; }
    void leaveFooter() { story_ = &body_; }

    void typeText(const QString& text);
    // Ends the current paragraph; the next one keeps its alignment.
    void typeParagraph();
    void centreParagraph();
    // Lines after the first of the current paragraph (and of the next ones)
    // begin this far in (twentieths of a point); 0 for none.
    void setWrapIndent(int twips);
    void insertPageBreak();
    // Fields, shown as the number of the page they are printed on and the
    // number of pages of the document.
    void insertPageNumber();
    void insertPageCount();
    // Reads the JPEG file now; throws (file not found, not a JPEG picture) when it cannot.
    void insertPicture(const QString& jpegPath);

    void setTitle(const QString& title) { title_ = title; }

    // Writes the document to `path` in one step: an existing file is replaced
    // only by a complete document. Throws when it cannot be written.
    void save(const QString& path) const;
    // Writes the same content as a PDF (A4, the same margins, the header on
    // every page), in one step as well. Throws when it cannot be written.
    void savePdf(const QString& path) const;

    // The parts of the package by name (what save writes).
    std::vector<std::pair<QString, QByteArray>> parts() const;

    // The width and height of the page's text area, in EMU (1 cm = 360000).
    static constexpr long long kTextWidthEmu = 5760720;   // 16.002 cm
    static constexpr long long kTextHeightEmu = 8640000;  // 24 cm

private:
    struct Run {
        enum class Kind { Text, PageBreak, Picture, PageNumber, PageCount } kind = Kind::Text;
        QString text;
        bool bold = false;
        int points = 0;  // 0: the document's default
        int picture = -1;
    };
    struct Paragraph {
        bool centred = false;
        int wrapIndent = 0;  // twips
        std::vector<Run> runs;
    };
    struct Picture {
        QString name;   // file name inside the package, "media/…"
        QString relId;  // relationship of its story
        QByteArray data;
        long long cx = 0, cy = 0;  // shown size, EMU
    };
    struct Story {
        std::vector<Paragraph> paragraphs;
        std::vector<int> pictures;  // indexes into pictures_
    };

    Run run(Run::Kind kind) const;
    enum class Part { Body, Header, Footer };
    QByteArray storyXml(const Story& story, Part part) const;
    QByteArray relsXml(const Story& story, bool body) const;

    Story body_;
    Story header_;
    Story footer_;
    Story* story_ = &body_;
    std::vector<Picture> pictures_;
    bool bold_ = false;
    int points_ = 0;
    QString title_;
};

}  // namespace rv
