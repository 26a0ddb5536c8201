// Help and contact: the manual, the web site and the About window on the
// Utilities tab, and the manual and logo that the command-line companion
// delivers into the data folder.

#include "help/HelpLinks.h"
#include "help/frmSplash.h"
#include "store/Schema.h"
#include "support/WindowTest.h"
#include "ui_frmSplash.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

using namespace rv;
using rv::test::WindowTest;

namespace {

class Help : public WindowTest {};

TEST_F(Help, TheManualAndTheWebSiteAreOpenedThroughTheDesktop) {
    start();
    ui->SSTab1->setCurrentIndex(7);
    const QString manual = env.dataFolder() + QStringLiteral("/RockvisorManual.pdf");
    // A missing manual is delivered again from the copy the program carries,
    // then opened; one that cannot be delivered is named, with the way to get
    // it back.
    const QString dataFolder = env.state->AppDataFolder;
    QFile blocker(dataFolder + QStringLiteral("/not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    env.state->AppDataFolder = blocker.fileName() + QStringLiteral("/sub");
    env.prompts.clear();
    ui->imgHelp->click();
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(
        QStringLiteral("The manual ") +
        QDir::toNativeSeparators(env.state->AppDataFolder + QStringLiteral("/RockvisorManual.pdf")) +
        QStringLiteral(" is missing.")));
    EXPECT_TRUE(env.shell.opened.isEmpty());
    env.state->AppDataFolder = dataFolder;

    env.prompts.clear();
    ASSERT_FALSE(QFileInfo::exists(manual));
    ui->imgHelp->click();
    ui->imgInternet->click();
    EXPECT_EQ(env.shell.opened, (QStringList{manual, QStringLiteral("https://www.quellstone.example")}));
    EXPECT_TRUE(env.prompts.calls().empty());
    QFile pdf(manual);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.read(5), QByteArray("%PDF-"));

    // Without a program to open them, the user learns where the manual is and
    // that no browser started.
    env.shell.noProgram = true;
    ui->imgHelp->click();
    ui->imgInternet->click();
    EXPECT_EQ(
        env.prompts.texts(),
        (QStringList{QStringLiteral("No program could be found to open\r\n") + QDir::toNativeSeparators(manual) +
                         QStringLiteral("\r\nThe file is there: open it from that folder with a program of "
                                        "your choice."),
                     QStringLiteral("No web browser could be started to open\r\nhttps://www.quellstone.example")}));
}

TEST_F(Help, AboutShowsTheModalAboutWindowUntilOK) {
    start();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<frmSplash*>(QApplication::activeModalWidget());
        if (!about) {
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        shown = true;
        EXPECT_EQ(about->ui()->lblVersion->text(), QStringLiteral("Version 1.5.0"));
        EXPECT_EQ(about->parentWidget(), window.get());
        about->ui()->Command1->click();
    });
    ui->imgAbout->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QString& folder) {
    QProcess tool;
    tool.setProgram(QStringLiteral(ROCKVISOR_TOOL));
    tool.setArguments({QStringLiteral("init"), QStringLiteral("--data-folder"), folder});
    tool.start();
    ToolRun run;
    if (!tool.waitForFinished(60000))
        return run;
    run.exitCode = tool.exitCode();
    run.out = QString::fromUtf8(tool.readAllStandardOutput());
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

TEST(Delivery, InitDeliversTheManualAndTheLogoAndAddsAMissingOneLater) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Quellstone/Rockvisor"));
    const QString manual = folder + QStringLiteral("/RockvisorManual.pdf");
    const QString logo = folder + QStringLiteral("/qslogo.jpg");
    const QString database = folder + QLatin1Char('/') + kDatabaseFileName;

    const ToolRun first = runTool(folder);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("Delivered ") + QDir::toNativeSeparators(manual)));
    EXPECT_TRUE(first.out.contains(QStringLiteral("Delivered ") + QDir::toNativeSeparators(logo)));

    // The manual is a PDF document of some pages; the logo a JPEG picture, four times as wide as
    // high.
    QFile pdf(manual);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_GE(bytes.count("/Type /Page\n"), 10);
    QImageReader reader(logo);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(1200, 300));

    // A second run leaves the database and the files as they are ...
    const QByteArray databaseBefore = digest(database);
    const QByteArray logoBefore = digest(logo);
    ASSERT_TRUE(QFile::remove(manual));
    const ToolRun second = runTool(folder);
    EXPECT_EQ(second.exitCode, 1);  // no database was delivered
    EXPECT_TRUE(second.err.contains(QStringLiteral("already exists; it was left as it is")));
    EXPECT_EQ(digest(database), databaseBefore);
    EXPECT_EQ(digest(logo), logoBefore);
    EXPECT_TRUE(second.out.contains(QDir::toNativeSeparators(logo) +
                                    QStringLiteral(" is already there; it was left as it is.")));
    // ... and puts back the manual that was missing.
    EXPECT_TRUE(second.out.contains(QStringLiteral("Delivered ") + QDir::toNativeSeparators(manual)));
    EXPECT_EQ(digest(manual), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

}  // namespace
