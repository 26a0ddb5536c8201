#pragma once
// Keystroke filters that run before a key reaches its control: the handler
// sees the key's character code (8 Backspace, 9 Tab, 13 Enter, 127 Delete,
// otherwise the typed character) and returns it to let the key through, or 0
// to discard it. Keys without a character (arrows, Home…) are not filtered.

#include <QObject>

#include <functional>

class QDateTimeEdit;
class QWidget;

namespace rv {

// The character code of a key event, or -1 when the key has no character.
int keyAscii(int key, const QString& text);

// The filter of the boxes that take a number: Backspace, Tab, Enter, ",",
// "-", ".", the digits and Delete pass; every other key is discarded (0).
int numberKeyFilter(int keyAscii);

class KeyPressFilter : public QObject {
public:
    using Handler = std::function<int(int keyAscii)>;
    // Installs itself on target (and is owned by it).
    KeyPressFilter(QWidget* target, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler_;
};

// Typing a whole date or time into a picker as into a text box: a key typed
// while the whole text is selected starts at the first field, a digit that
// begins a field replaces the field, and a separator ("/", ":", "-", ".",
// blank) typed just after a field was filled and the picker moved on by
// itself is not taken as a second move. Without it, selecting all and typing
// "08:00:00" keeps the old hour.
class PickerTypingFilter : public QObject {
public:
    // Installs itself on picker (and is owned by it).
    explicit PickerTypingFilter(QDateTimeEdit* picker);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDateTimeEdit* picker_;
    int sectionBeforeDigit_ = -1;
    bool afterDigit_ = false;
};

}  // namespace rv
