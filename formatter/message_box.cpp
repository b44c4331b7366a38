/*
 * Routes every message to the user through Put, which takes one of three paths. An unattended
 * command-line run writes one line to a stream and returns the default answer. A scripted run
 * shows nothing and gives confirmations their queued answers. Otherwise a modal QMessageBox is
 * shown. A scripted run also records each message with its answer, even when it is unattended.
 * Answers travel as the engine's numbers, and ButtonFor and AnswerFor map them to and from Qt's
 * standard buttons. ReportException turns an exception into an error message and stops anything
 * thrown while reporting it.
 */
#include "formatter/message_box.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <iostream>
#include <utility>

#include "components/elided_label.h"
#include "engine/engine_data.h"
#include "formatter/text_codec.h"

namespace formatter {

namespace {

// The engine state is read on every message, so a change to the command-line state takes effect
// with the next message.
bool UnattendedRun() {
    return engine::Data().CmdLineState == engine::CmdLineStates::kUnattended;
}

// Used only for the unattended line. Both confirmation kinds fall to the default and read
// "Question".
const char* KindLabel(MessageKind kind) {
    switch (kind) {
        case MessageKind::kInformation:
            return "Information";
        case MessageKind::kError:
            return "Error";
        default:
            return "Question";
    }
}

// Picks the focused button from an answer. Any other value, kAnswerOk included, gives Ok.
QMessageBox::StandardButton ButtonFor(int answer) {
    switch (answer) {
        case kAnswerYes:
            return QMessageBox::Yes;
        case kAnswerNo:
            return QMessageBox::No;
        case kAnswerCancel:
            return QMessageBox::Cancel;
        default:
            return QMessageBox::Ok;
    }
}

// Maps the button that exec() returned back to an engine answer. A code not listed returns the
// fallback the caller passes in.
int AnswerFor(int button, int fallback) {
    switch (button) {
        case QMessageBox::Yes:
            return kAnswerYes;
        case QMessageBox::No:
            return kAnswerNo;
        case QMessageBox::Cancel:
            return kAnswerCancel;
        case QMessageBox::Ok:
            return kAnswerOk;
        default:
            return fallback;
    }
}

// A word of the text (a path, most often) wider than about 70 characters is cut in the middle,
// its file name kept, so that a box never grows wider than the screen; the rest wraps.
QString ElideLongWords(const QFontMetrics& metrics, const QString& text) {
    // The widest a word may be, in pixels. For example, an average character width of 7 px gives a
    // limit of 490 px.
    const int widest = metrics.averageCharWidth() * 70;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Lines are split on "\n" and words on single spaces, and both are rejoined with the same
        // separator, so line breaks and spacing stay where they were.
        QStringList words = line.split(QLatin1Char(' '));
        for (QString& word : words)
            word = components::ElideKeepingName(metrics, word, widest);
        line = words.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// Unattended output goes to std::cerr until SetUnattendedStream redirects it.
Messages::Messages(QString title) : title_(std::move(title)), unattended_(&std::cerr) {}

void Messages::Information(const QString& text) {
    Put(MessageKind::kInformation, text, kAnswerOk);
}

void Messages::Error(const QString& text) {
    Put(MessageKind::kError, text, kAnswerOk);
}

int Messages::ConfirmYesNo(const QString& text, int defaultAnswer) {
    // A default that is neither Yes nor No becomes Yes, so the focused button is always one the
    // box shows. For example, kAnswerCancel (2) becomes kAnswerYes (6).
    if (defaultAnswer != kAnswerYes && defaultAnswer != kAnswerNo) defaultAnswer = kAnswerYes;
    return Put(MessageKind::kConfirmYesNo, text, defaultAnswer);
}

// The same check as ConfirmYesNo, with Cancel also allowed. Any other value becomes Yes.
int Messages::ConfirmYesNoCancel(const QString& text, int defaultAnswer) {
    if (defaultAnswer != kAnswerYes && defaultAnswer != kAnswerNo && defaultAnswer != kAnswerCancel)
        defaultAnswer = kAnswerYes;
    return Put(MessageKind::kConfirmYesNoCancel, text, defaultAnswer);
}

// Nothing here turns scripting off again. A later call only replaces the queue, and it leaves the
// history as it is.
void Messages::ScriptAnswers(std::deque<int> answers) {
    scripted_ = true;
    answers_ = std::move(answers);
}

void Messages::SetUnattendedStream(std::ostream* stream) {
    // A null stream falls back to std::cerr, so unattended_ is never null when WriteUnattended
    // dereferences it.
    unattended_ = stream ? stream : &std::cerr;
}

// The unattended check comes before the scripted one, so an unattended run writes to the stream
// even when answers are scripted. Information and Error pass kAnswerOk as their default.
int Messages::Put(MessageKind kind, const QString& rawText, int defaultAnswer) {
    // The program's texts carry CR LF between lines; a box shows "\r" as a stray sign.
    const QString text = NormalizeLineEnds(rawText);
    const bool confirmation =
        kind == MessageKind::kConfirmYesNo || kind == MessageKind::kConfirmYesNoCancel;
    // Unattended runs, and scripted runs with an empty queue, keep this default answer.
    int answer = defaultAnswer;
    if (UnattendedRun()) {
        WriteUnattended(kind, text);
    } else if (scripted_) {
        // Only confirmations take from the queue. Information and error messages leave it
        // untouched, so the queued answers line up with the confirmations alone.
        if (confirmation && !answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
        }
    } else {
        answer = ShowBox(kind, text, defaultAnswer);
    }
    // Recorded after the answer is known, with the normalized text. Runs that are not scripted
    // keep no history.
    if (scripted_) history_.push_back({kind, text, answer});
    return answer;
}

int Messages::ShowBox(MessageKind kind, const QString& text, int defaultAnswer) {
    // A stack box that blocks in exec(). parent_ may be null, and then the box has no owner
    // window.
    QMessageBox box(parent_);
    box.setWindowTitle(title_);
    // Plain text format, so any markup in the message shows as written.
    box.setTextFormat(Qt::PlainText);
    box.setText(ElideLongWords(box.fontMetrics(), text));
    // Information and Error boxes keep this single Ok button.
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (kind) {
        case MessageKind::kInformation:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageKind::kError:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageKind::kConfirmYesNo:
            box.setIcon(QMessageBox::Question);
            buttons = QMessageBox::Yes | QMessageBox::No;
            break;
        case MessageKind::kConfirmYesNoCancel:
            box.setIcon(QMessageBox::Question);
            buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    box.setStandardButtons(buttons);
    // A yes/no box always receives Yes or No here, because the Confirm methods narrowed the
    // default.
    box.setDefaultButton(ButtonFor(defaultAnswer));
    // Closing a question box with Esc or the title bar gives its cancelling answer.
    if (kind == MessageKind::kConfirmYesNo) box.setEscapeButton(QMessageBox::No);
    const int button = box.exec();
    // The answer given when exec() returns a code AnswerFor does not map: No for a yes/no box,
    // Cancel for a three-button box.
    const int closed = kind == MessageKind::kConfirmYesNo ? kAnswerNo : kAnswerCancel;
    // Information and error boxes always report Ok, however they were closed.
    return kind == MessageKind::kInformation || kind == MessageKind::kError
               ? kAnswerOk
               : AnswerFor(button, closed);
}

// Writes "title - Kind: text", for example "T - Error: disk full". toStdString gives UTF-8, and
// std::endl flushes so each line appears at once.
void Messages::WriteUnattended(MessageKind kind, const QString& text) {
    *unattended_ << title_.toStdString() << " - " << KindLabel(kind) << ": " << text.toStdString()
                 << std::endl;
}

// A null error, which RunGuarded passes for non-std exceptions, is reported as "unknown error".
// what() is read in the local 8-bit encoding.
void ReportException(Messages& messages, const std::exception* error) {
    QString text = QStringLiteral("An internal error stopped this action:\n");
    text += error ? QString::fromLocal8Bit(error->what()) : QStringLiteral("unknown error");
    // The catch-all keeps the reporting itself from throwing out of an event handler.
    try {
        messages.Error(text);
    } catch (...) {
        // Nothing more can be told; the event loop must go on.
    }
}

}  // namespace formatter
