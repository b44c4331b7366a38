#pragma once
// The real widgets of form controls: Qt widgets on the document surface, made for the document
// through the viewer's host interface.

#include <QWidget>
#include <memory>

#include "htmldoc/document_host.h"

namespace viewer {

// A widget of kind as a child of surface, placed off view (top -400) until its line is drawn.
std::unique_ptr<htmldoc::ControlWidget> MakeControlWidget(htmldoc::ControlWidgetKind kind,
                                                          QWidget* surface);

}  // namespace viewer
