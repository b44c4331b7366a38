#pragma once
// The main window's progress bars. A job moves them thousands of times a second; a bar takes
// every value at once (value() tells it) but asks for its painting with update(), at most
// about 30 times a second, so that the window is drawn at the pace of the eye and not of the
// engine. The last value of a burst is always painted.

#include <QTimer>
#include <QWidget>

namespace formatter {

class JobProgressBar : public QWidget {
    Q_OBJECT
  public:
    // The shortest time between two paintings asked for.
    static constexpr int kPaintIntervalMs = 33;

    explicit JobProgressBar(QWidget* parent = nullptr);

    // The range; a maximum below the minimum is taken as the minimum. The value is kept in it.
    void setRange(int minimum, int maximum);
    // Values outside the range are ignored, as a progress bar does.
    void setValue(int value);
    int value() const { return value_; }
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // How many paintings were asked for since the bar was made (for tests of the throttle).
    int PaintRequests() const { return paintRequests_; }

    QSize sizeHint() const override;

  Q_SIGNALS:
    void valueChanged(int value);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Asks for a painting now, or when the interval since the last one has passed.
    void Changed();
    void AskForPaint();

    QTimer throttle_;
    int minimum_ = 0;
    int maximum_ = 100;
    int value_ = 0;
    bool pending_ = false;
    int paintRequests_ = 0;
};

}  // namespace formatter
