/*
 * Turns key presses into character codes and filters them before they reach their widget.
 * KeyPressFilter passes each typed character to a handler such as numberKeyFilter and discards the
 * key when the handler returns 0. PickerTypingFilter keeps state between presses so that typing
 * into a date or time picker fills its fields in order.
 */
#include "platform/KeyFilter.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace rv {

int keyAscii(int key, const QString& text) {
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Delete:
        return 127;
    default:
        break;
    }
    // Control characters other than those mapped above get no code, so they bypass the handler.
    if (text.isEmpty() || text.at(0).unicode() < 32)
        return -1;
    return text.at(0).unicode();
}

int numberKeyFilter(int keyAscii) {
    switch (keyAscii) {
    case 8:
    case 9:
    case 13:
    // 44, 45 and 46 are ",", "-" and ".", letting either decimal separator and a minus sign
    // through.
    case 44:
    case 45:
    case 46:
    case 127:
        return keyAscii;
    default:
        return keyAscii >= '0' && keyAscii <= '9' ? keyAscii : 0;
    }
}

KeyPressFilter::KeyPressFilter(QWidget* target, Handler handler) : QObject(target), handler_(std::move(handler)) {
    target->installEventFilter(this);
}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;  // shortcuts (copy, paste, undo) are not typing
    const int code = keyAscii(key->key(), key->text());
    if (code < 0)
        return false;
    // Returning true consumes the event, so only a handler result of 0 drops the key; any other
    // result lets the original key through, and the handler cannot substitute a character.
    return handler_(code) == 0;
}

PickerTypingFilter::PickerTypingFilter(QDateTimeEdit* picker) : QObject(picker), picker_(picker) {
    picker->installEventFilter(this);
}

bool PickerTypingFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint() ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Any key that types nothing ends a run of digits.
        afterDigit_ = false;
        return false;
    }
    const auto* edit = picker_->findChild<QLineEdit*>();
    // With the whole text selected, the next key starts at the first field, e.g. the hour when a
    // whole time is retyped.
    if (edit && edit->hasSelectedText() && edit->selectedText().size() == edit->text().size()) {
        picker_->setCurrentSectionIndex(0);
        picker_->setSelectedSection(picker_->sectionAt(0));
        afterDigit_ = false;
    }
    const QChar c = text.at(0);
    if (c.isDigit()) {
        // A digit that begins a field replaces the field, as in a date picker
        // of the desktop: the cursor's field is selected first.
        const bool continuing = afterDigit_ && picker_->currentSectionIndex() == sectionBeforeDigit_;
        if (edit && !edit->hasSelectedText() && !continuing)
            picker_->setSelectedSection(picker_->currentSection());
        sectionBeforeDigit_ = picker_->currentSectionIndex();
        afterDigit_ = true;
        return false;
    }
    if (QStringLiteral("/:-. ").contains(c)) {
        // If the digit already moved the picker to the next field, the separator is eaten so it
        // does not skip a second field; otherwise it passes and moves the picker itself.
        const bool movedAlready = afterDigit_ && picker_->currentSectionIndex() != sectionBeforeDigit_;
        afterDigit_ = false;
        return movedAlready;
    }
    afterDigit_ = false;
    return false;
}

}  // namespace rv
