#include "platform/Prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace rv {

QString applicationTitle() { return QStringLiteral("Rockvisor VIREVOZA"); }

namespace {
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
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtPrompts::OpenFileName(const QString& caption, const QString& folder, const QString& filter) {
    const QString path = QFileDialog::getOpenFileName(dialogParent(), caption, folder, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> ScriptedPrompts::next(std::deque<Scripted>& queue) {
    if (queue.empty())
        return std::nullopt;
    const Scripted front = queue.front();
    queue.pop_front();
    if (!front.given)
        return std::nullopt;
    return front.text;
}

QStringList ScriptedPrompts::texts() const {
    QStringList out;
    for (const auto& c : calls_)
        out << c.text;
    return out;
}

int ScriptedPrompts::count(const QString& text) const {
    int n = 0;
    for (const auto& c : calls_)
        n += c.text == text ? 1 : 0;
    return n;
}

Answer ScriptedPrompts::MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title,
                               std::optional<Answer> defaultButton) {
    calls_.push_back({Kind::Message, text, title, icon, buttons, defaultButton});
    if (!answers_.empty()) {
        const Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    switch (buttons) {
    case Buttons::OK:
        return Answer::OK;
    case Buttons::YesNo:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> ScriptedPrompts::InputBox(const QString& prompt, const QString& title,
                                                 const QString& /*defaultText*/) {
    calls_.push_back({Kind::Input, prompt, title, Icon::None, Buttons::OKCancel, std::nullopt});
    return next(inputs_);
}

std::optional<QString> ScriptedPrompts::OpenFileName(const QString& caption, const QString& /*folder*/,
                                                     const QString& /*filter*/) {
    calls_.push_back({Kind::OpenFile, caption, {}, Icon::None, Buttons::OKCancel, std::nullopt});
    return next(files_);
}

}  // namespace rv
