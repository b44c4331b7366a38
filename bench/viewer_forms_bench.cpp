// Pages of many form controls in the viewer: a click on a check box among 20,000 that brings
// the focus into the form (with the paint that follows), loading and painting 10,000 and 100,000
// text fields (time and the memory they take), a text area holding one line of 20 MB, and keys and
// a click among 20,000 and 100,000 radio buttons of one group.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <algorithm>
#include <string>

#include "bench/viewer_bench_window.h"
#include "viewer/paint_panel.h"

namespace {

// Presses and releases the left button in the middle of widget, as a user's click does.
void ClickOn(QWidget& widget) {
    const QPointF centre(widget.width() / 2.0, widget.height() / 2.0);
    const QPointF global = widget.mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

void BM_ClickAmongTwentyThousandCheckBoxes(benchmark::State& state) {
    std::string page = "<form>";
    for (int i = 0; i < 20000; ++i)
        page += "<input type=checkbox name=c" + std::to_string(i) + "> box ";
    auto view = ShownViewer();
    view->LoadFromBuffer(page + "</form>");
    view->Surface().repaint();
    for (auto _ : state) {
        state.PauseTiming();
        view->setFocus();  // each click brings the focus into the page's controls
        QCoreApplication::processEvents();
        QCheckBox* box = view->Surface().findChild<QCheckBox*>();
        state.ResumeTiming();
        if (!box) return state.SkipWithError("no check box on the surface");
        ClickOn(*box);
        QCoreApplication::processEvents();
        view->Surface().repaint();
    }
    state.counters["widgets"] =
        static_cast<double>(view->Surface().findChildren<QWidget*>().size());
}
BENCHMARK(BM_ClickAmongTwentyThousandCheckBoxes)->Unit(benchmark::kMillisecond)->Iterations(5);

// Load and first paint of a page of n text fields; the memory the page holds once shown.
void BM_LoadTextFields(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    std::string page = "<form>";
    for (int i = 0; i < n; ++i)
        page += "<input name=t" + std::to_string(i) + " value=v>\n";
    page += "</form>";
    auto view = ShownViewer();
    long grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view->ClearDocument();
        QCoreApplication::processEvents();
        const long before = ResidentMegabytes();
        state.ResumeTiming();
        view->LoadFromBuffer(page);
        view->Surface().repaint();
        grown = std::max(grown, ResidentMegabytes() - before);
    }
    state.counters["resident_MB"] = static_cast<double>(grown);
    state.counters["widgets"] =
        static_cast<double>(view->Surface().findChildren<QWidget*>().size());
}
BENCHMARK(BM_LoadTextFields)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// A text area of one 20 MB line: loaded, painted with its widget, and grabbed, so the widget
// lays out and paints what it holds.
void BM_TextAreaOfOneHugeLine(benchmark::State& state) {
    const std::string page =
        "<form><textarea name=t>" + std::string(20 << 20, 'x') + "</textarea></form>";
    auto view = ShownViewer();
    for (auto _ : state) {
        state.PauseTiming();
        view->ClearDocument();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        view->LoadFromBuffer(page);
        view->Surface().repaint();
        benchmark::DoNotOptimize(view->grab());
    }
}
BENCHMARK(BM_TextAreaOfOneHugeLine)->Unit(benchmark::kMillisecond)->Iterations(2);

// Page Down, then End, sent to a radio button of a group of n (which does not have the focus),
// each with its paint; then a click on a radio button of the group, which unchecks the others.
void BM_KeysAndClickAmongRadioButtons(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    std::string page = "<form>";
    for (int i = 0; i < n; ++i)
        page += "<input type=radio name=r value=v" + std::to_string(i) + "> r<br>";
    auto view = ShownViewer();
    view->LoadFromBuffer(page + "</form>");
    for (auto _ : state) {
        state.PauseTiming();
        view->SetVScrollPos(0);
        view->Surface().repaint();
        state.ResumeTiming();
        for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_End}) {
            auto* radio = view->Surface().findChild<QRadioButton*>();
            if (!radio) return state.SkipWithError("no radio button on the surface");
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(radio, &press);
            QCoreApplication::processEvents();
        }
        auto* radio = view->Surface().findChild<QRadioButton*>();
        if (!radio) return state.SkipWithError("no radio button at the end");
        ClickOn(*radio);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_KeysAndClickAmongRadioButtons)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
