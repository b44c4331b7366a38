#pragma once
// The one way the formatter talks to the user in message boxes. Texts are always shown as
// plain text, so a message holding "<HTML>" reads as written. Tests script the answers; an
// unattended command-line run writes the messages to stderr and answers the default at once.

#include <QString>
#include <deque>
#include <exception>
#include <iosfwd>
#include <string>
#include <vector>

class QWidget;

namespace formatter {

// Answers, numbered as the engine's host interface numbers them.
enum Answer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

enum class MessageKind { kInformation, kError, kConfirmYesNo, kConfirmYesNoCancel };

// One message as it was put to the user, with the answer it got.
struct ShownMessage {
    MessageKind kind = MessageKind::kInformation;
    QString text;
    int answer = kAnswerOk;
};

class Messages {
  public:
    explicit Messages(QString title = QStringLiteral("Vornic HTML"));

    // Boxes are centred on this window (not owned; may be null).
    void SetParentWindow(QWidget* parent) { parent_ = parent; }
    void SetTitle(const QString& title) { title_ = title; }

    void Information(const QString& text);
    void Error(const QString& text);
    // defaultAnswer is the focused button, and the answer of an unattended run.
    int ConfirmYesNo(const QString& text, int defaultAnswer);
    int ConfirmYesNoCancel(const QString& text, int defaultAnswer);

    // From now on no box is shown: confirmations take the queued answers in order and the
    // default answer once the queue is empty. Every message from then on is recorded in
    // History().
    void ScriptAnswers(std::deque<int> answers);
    bool Scripted() const { return scripted_; }
    const std::vector<ShownMessage>& History() const { return history_; }
    void ClearHistory() { history_.clear(); }

    // Where an unattended run writes its messages (std::cerr unless redirected, for tests).
    void SetUnattendedStream(std::ostream* stream);

  private:
    int Put(MessageKind kind, const QString& rawText, int defaultAnswer);
    int ShowBox(MessageKind kind, const QString& text, int defaultAnswer);
    void WriteUnattended(MessageKind kind, const QString& text);

    QString title_;
    QWidget* parent_ = nullptr;
    bool scripted_ = false;
    std::deque<int> answers_;
    std::vector<ShownMessage> history_;
    std::ostream* unattended_;
};

// Reports an exception that reached a window entry point, as an error message.
void ReportException(Messages& messages, const std::exception* error);

// Runs an event handler's work so that no exception leaves it: any exception is reported
// through the messages. True when the work ran through.
template <typename Work>
bool RunGuarded(Messages& messages, Work&& work) {
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        ReportException(messages, &error);
    } catch (...) {
        ReportException(messages, nullptr);
    }
    return false;
}

}  // namespace formatter
