#pragma once
// The one way the help browser talks to the user in message boxes. Texts are shown as plain
// text. Tests put a recorder in its place.

#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

namespace helpbrowser {

// The box Messages shows: the browser's title, the text as plain text, an OK button.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, bool error, const QString& text);

class Messages {
  public:
    explicit Messages(QWidget* parent = nullptr) : parent_(parent) {}
    virtual ~Messages() = default;
    void SetParent(QWidget* parent) { parent_ = parent; }

    // A plain message with an OK button.
    virtual void Information(const QString& text);
    // Something failed (a page that cannot be loaded, a program that cannot be started).
    virtual void Error(const QString& text);

  private:
    QWidget* parent_;
};

}  // namespace helpbrowser
