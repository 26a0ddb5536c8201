#pragma once
// Every message, question, input box and file choice the program shows goes
// through one Prompts object: the real one shows Qt dialogs, the scripted one
// (tests) records what was asked and answers from a script.

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace rv {

enum class Icon { None, Information, Exclamation, Critical, Question };
enum class Buttons { OK, OKCancel, YesNo, YesNoCancel };
enum class Answer { OK, Cancel, Yes, No };

// Line break inside a message: carriage return and line feed.
inline const QString vbCrLf = QStringLiteral("\r\n");

class Prompts {
public:
    virtual ~Prompts() = default;
    // A message box. An empty title shows the application's title; without a
    // default button the first one (OK or Yes) is the default.
    virtual Answer MsgBox(const QString& text, Buttons buttons = Buttons::OK, Icon icon = Icon::None,
                          const QString& title = {}, std::optional<Answer> defaultButton = std::nullopt) = 0;
    // The input box: the typed text, or nothing when cancelled.
    virtual std::optional<QString> InputBox(const QString& prompt, const QString& title = {},
                                            const QString& defaultText = {}) = 0;
    // The open-file dialog: the chosen path, or nothing when cancelled.
    virtual std::optional<QString> OpenFileName(const QString& caption, const QString& folder,
                                                const QString& filter) = 0;
};

// The title shown when a message box is given none.
QString applicationTitle();

class QtPrompts final : public Prompts {
public:
    Answer MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title,
                  std::optional<Answer> defaultButton) override;
    std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> OpenFileName(const QString& caption, const QString& folder, const QString& filter) override;
};

}  // namespace rv
