// Draws the program's icon as a square PNG picture for the desktop's icon
// theme:
//
//   icon-png ICON.svg SIZE OUTPUT.png

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char* argv[]) {
    // Without a display, drawing still works on the offscreen platform; a platform the user
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QGuiApplication::arguments();
    bool sizeOk = false;
    // Exactly three arguments are needed; otherwise size stays 0 and the usage is printed. Exit
    // code 2 means bad arguments, 1 a read or write failure.
    const int size = args.size() == 4 ? args[2].toInt(&sizeOk) : 0;
    if (!sizeOk || size < 16 || size > 1024) {
        err << "usage: icon-png ICON.svg SIZE OUTPUT.png (SIZE from 16 to 1024)\n";
        return 2;
    }
    QSvgRenderer icon(args[1]);
    if (!icon.isValid()) {
        err << "icon-png: " << args[1] << " is not a drawing that can be read\n";
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill keeps areas the drawing leaves empty clear in the PNG.
    image.fill(Qt::transparent);
    {
        // The painter ends at the closing brace, so drawing is finished before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        icon.render(&p, QRectF(0, 0, size, size));
    }
    if (!image.save(args[3], "PNG")) {
        err << "icon-png: " << args[3] << " cannot be written\n";
        return 1;
    }
    return 0;
}
