#include "platform/KeyFilter.h"

#include <QKeyEvent>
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
    if (text.isEmpty() || text.at(0).unicode() < 32)
        return -1;
    return text.at(0).unicode();
}

int numberKeyFilter(int keyAscii) {
    switch (keyAscii) {
    case 8:
    case 9:
    case 13:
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
    return handler_(code) == 0;
}

} // namespace rv
