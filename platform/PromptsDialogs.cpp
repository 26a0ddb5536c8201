/*
 * Shows the program's prompts as Qt dialogs: message boxes, a one-line text input and an open-file
 * chooser. Each dialog is parented to the active modal widget, or else the active window, so it
 * stacks over whatever dialog is already open. The message and input boxes turn CR-LF breaks into
 * plain line feeds and fall back to the application title when none is given. Qt's results are
 * then mapped back to Answer values or to an empty optional.
 */
#include "platform/Prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace rv {

namespace {
// A modal dialog open now comes first, so a prompt raised from inside it belongs to that dialog
// rather than to the window behind it. With neither, the dialog has no parent.
QWidget* dialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}
}  // namespace

Answer QtPrompts::MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title,
                         std::optional<Answer> defaultButton) {
    QMessageBox box(dialogParent());
    box.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
    QString shown = text;
    shown.replace(vbCrLf, QStringLiteral("\n"));
    box.setText(shown);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case Buttons::OK:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // When no default is requested, the choice of default button is left to QMessageBox.
    if (defaultButton) {
        switch (*defaultButton) {
        case Answer::OK:
            box.setDefaultButton(QMessageBox::Ok);
            break;
        case Answer::Cancel:
            box.setDefaultButton(QMessageBox::Cancel);
            break;
        case Answer::Yes:
            box.setDefaultButton(QMessageBox::Yes);
            break;
        case Answer::No:
            box.setDefaultButton(QMessageBox::No);
            break;
        }
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Ok:
        return Answer::OK;
    // Any other result from exec() is treated as the box's way out: OK when OK is the only button,
    // No for Yes/No, and Cancel for the rest.
    default:
        return buttons == Buttons::OK ? Answer::OK : (buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
    }
}

std::optional<QString> QtPrompts::InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    bool ok = false;
    QString shown = prompt;
    shown.replace(vbCrLf, QStringLiteral("\n"));
    const QString text = QInputDialog::getText(dialogParent(), title.isEmpty() ? applicationTitle() : title, shown,
                                               QLineEdit::Normal, defaultText, &ok);
    // ok is false only when the dialog was cancelled. An empty text accepted with OK is returned
    // as an empty string, not as nothing.
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtPrompts::OpenFileName(const QString& caption, const QString& folder, const QString& filter) {
    const QString path = QFileDialog::getOpenFileName(dialogParent(), caption, folder, filter);
    // QFileDialog returns an empty path when the user cancels, so an empty path means no choice
    // was made.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

}  // namespace rv
