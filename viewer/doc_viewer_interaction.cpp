// The viewer's interaction: the link under the mouse and the cursors, selection by dragging and
// by double-click, scrolling while a selection is dragged out of the window, keys, link
// clicks, the viewer's history, find, form submissions and a page's refresh request.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include "htmldoc/form_controls.h"
#include "htmldoc/image_object.h"
#include "htmldoc/viewer_utils.h"
#include "htmldoc/windows1252.h"
#include "viewer/doc_viewer.h"
#include "viewer/file_names.h"
#include "viewer/meta_refresh.h"
#include "viewer/paint_panel.h"

namespace viewer {

namespace {

// Letters and digits of Windows-1252 (the multiplication and division signs are not letters).
bool IsWordChar(char c) {
    // The cast keeps bytes above 127 positive, so accented letters compare as 192 to 255 rather
    // than as negative values; the gaps at 215 and 247 skip the two signs.
    const auto b = static_cast<unsigned char>(c);
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
           (b >= 192 && b <= 214) || (b >= 216 && b <= 246) || b >= 248;
}

std::string UpperCased(std::string_view text) {
    return htmldoc::UpperCase1252(text);
}

}  // namespace

// ---- hit tests

int TDocViewer::PositionAt(int x, int y, htmldoc::TextHit& hit) {
    // The panel's y is turned into a document y before the hit test; callers treat a negative
    // result as no text position under the point.
    return root_.PositionAtPoint(screenCanvas_, x, DocumentY(y), hit);
}

bool TDocViewer::LinkAtPoint(int x, int y, htmldoc::TFormControlObj*& control,
                             std::optional<htmldoc::TUrlTarget>& target) {
    // Both out parameters are overwritten from the hit on every call, so callers see the hit's
    // values even when nothing was found.
    htmldoc::LinkHit hit;
    const bool found = root_.UrlAtPoint(screenCanvas_, x, DocumentY(y), hit);
    control = hit.Control;
    target = hit.Target;
    return found;
}

// ---- mouse

void TDocViewer::PanelMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    // The handler fires for every button, before focus moves and before the left-button check.
    if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
    setFocus();
    // A fresh press clears the flag that makes SelectWordAt ignore the double-click that followed
    // a link.
    followingLink_ = false;
    if (button != Qt::LeftButton) return;
    lastMouse_ = QPoint(x, y);
    // Only a left press arms a link follow; PanelMouseUp consumes the arm.
    linkClickArmed_ = true;
    selecting_ = true;
    htmldoc::TextHit hit;
    const int p = PositionAt(x, y, hit);
    // The anchor is stored even when negative, and ExtendSelection then does nothing until the
    // next press.
    selectionAnchor_ = p;
    if (p >= 0) {
        // A repaint is needed only when a non-empty selection is being collapsed.
        if (root_.SelectionStart < root_.SelectionEnd) panel_->update();
        root_.SelectionStart = p;
        root_.SelectionEnd = p;
        caret_ = p;
    }
}

void TDocViewer::PanelMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x,
                                int y) {
    // Hover is tested in order: link, then an image (only when an image handler is set), then
    // text, which gets the viewer's text cursor.
    if (OnMouseMove) OnMouseMove(*this, shift, x, y);
    lastMouse_ = QPoint(x, y);
    std::string url;
    std::string target;
    htmldoc::TFormControlObj* control = nullptr;
    std::optional<htmldoc::TUrlTarget> link;
    htmldoc::TImageObj* image = nullptr;
    int imageX = 0;
    int imageY = 0;
    if (LinkAtPoint(x, y, control, link)) {
        panel_->setCursor(Qt::PointingHandCursor);
        if (link) {
            url = link->Url;
            target = link->Target;
        }
    } else if ((OnImageClick || OnImageOver) &&
               root_.ImageAtPoint(x, DocumentY(y), image, imageX, imageY)) {
        panel_->setCursor(Qt::ArrowCursor);
        if (OnImageOver) OnImageOver(*this, image, shift, imageX, imageY);
    } else {
        htmldoc::TextHit hit;
        const int p = PositionAt(x, y, hit);
        panel_->setCursor(p >= 0 && hit.InText ? cursor_ : Qt::ArrowCursor);
    }
    // The handler fires only on a change of URL, including the change to an empty URL when the
    // mouse leaves a link or is over a control without a link.
    if (url != hotSpotUrl_) {
        hotSpotUrl_ = url;
        hotSpotTarget_ = target;
        if (OnHotSpotCovered) OnHotSpotCovered(*this, url);
    }
    if (buttons & Qt::LeftButton) {
        // Auto-scroll starts when a drag goes above the top or below the bottom of the view; the
        // first step runs at once and the timer repeats it.
        if (!autoScroll_.isActive() && selecting_ && (y <= 0 || y > height())) {
            lastAutoScrollStep_ = 0;
            autoScroll_.start();
            AutoScrollStep();
        }
        // The selection is still extended after auto-scroll starts, so the line at the window edge
        // is reached at once.
        if (!noSelect_) ExtendSelection(x, y);
    }
}

void TDocViewer::ExtendSelection(int x, int y) {
    if (!selecting_ || selectionAnchor_ < 0) return;
    // Clamping keeps the hit inside the visible rows: with y = -40 the point taken is y = 0, the
    // top visible line.
    y = std::clamp(y, 0, height());
    htmldoc::TextHit hit;
    const int p = PositionAt(x, y, hit);
    // The selection is ordered whatever the drag direction: with anchor 50 and p 20 it becomes
    // 20..50.
    if (p != caret_ && p >= 0 && !noSelect_) {
        root_.SelectionStart = std::min(selectionAnchor_, p);
        root_.SelectionEnd = std::max(selectionAnchor_, p);
        panel_->update();
    }
    if (p >= 0) caret_ = p;
}

void TDocViewer::AutoScrollStep() {
    const int x = lastMouse_.x();
    const int y = lastMouse_.y();
    // The timer stops itself once the button is released or the mouse is back inside the view.
    if (!selecting_ || (y > 0 && y <= height())) {
        autoScroll_.stop();
        return;
    }
    const int small = vBar_->SmallChange;
    // The step grows with the distance outside: with SmallChange 10, y = -20 gives -80, y = -5
    // gives -10, height()+5 gives +10, and beyond height()+15 gives +80.
    int step = small;
    if (y < -15)
        step = -8 * small;
    else if (y <= 0)
        step = -small;
    else if (y > height() + 15)
        step = 8 * small;
    // The new top is clamped to the document's range before the view moves.
    const int position = ClampViewTop(VScrollPos() + step, documentHeight_, SurfaceHeight());
    MoveViewTop(position, false);
    // The selection is extended after the move so the newly exposed text is taken in.
    ExtendSelection(x, y);
}

void TDocViewer::PanelMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
    SyncRootEvents();
    htmldoc::TImageObj* image = nullptr;
    int imageX = 0;
    int imageY = 0;
    // The image hit test runs only when a handler needs it; otherwise image stays null.
    if (OnImageClick || OnRightClick) root_.ImageAtPoint(x, DocumentY(y), image, imageX, imageY);
    if (OnImageClick && image) OnImageClick(*this, image, button, shift, imageX, imageY);
    htmldoc::TFormControlObj* control = nullptr;
    std::optional<htmldoc::TUrlTarget> link;
    // The image fields are always filled, while the URL and target are filled only when a link is
    // under the point.
    if (button == Qt::RightButton && OnRightClick) {
        TRightClickParameters parameters;
        parameters.Image = image;
        parameters.ImageX = imageX;
        parameters.ImageY = imageY;
        if (LinkAtPoint(x, y, control, link) && link) {
            parameters.Url = link->Url;
            parameters.Target = link->Target;
        }
        OnRightClick(*this, parameters);
    }
    // Only the left button ends a selection and can follow a link.
    if (button != Qt::LeftButton) return;
    ExtendSelection(x, y);
    selecting_ = false;
    autoScroll_.stop();
    // The arm is read and cleared together, so one press follows at most one link.
    const bool armed = linkClickArmed_;
    linkClickArmed_ = false;
    // A drag that selected text, even across a link, does not follow the link.
    if (!armed || root_.SelectionStart < root_.SelectionEnd || !LinkAtPoint(x, y, control, link))
        return;
    // A form control under the point wins over a link, and here only a picture control acts.
    if (control) {
        // A picture that submits its form: the point clicked goes with the form.
        if (auto* image = dynamic_cast<htmldoc::TImageFormControlObj*>(control))
            image->SubmitClickPoint();
        return;
    }
    if (!link) return;
    // The hot spot is set from the release point and not from the last hover, because FollowLink
    // reads these fields.
    hotSpotUrl_ = link->Url;
    hotSpotTarget_ = link->Target;
    followingLink_ = true;
    FollowLink();
}

void TDocViewer::SelectWordAt(int x, int y) {
    // A double-click is ignored while processing or when its first click followed a link.
    if (noSelect_ || processing_ || followingLink_) return;
    htmldoc::TextHit hit;
    const int caret = PositionAt(x, y, hit);
    if (caret < 0) return;
    caret_ = caret;
    int pointX = 0;
    int pointY = 0;
    if (!root_.PointOfPosition(screenCanvas_, caret, pointX, pointY)) return;
    // The caret's line must be the line that was hit (a click past a line's end puts the caret
    // at the start of the next line).
    const int lineTop = pointY - marginHeight_;
    // Example: pointY 130 and a margin of 10 give lineTop 120; a hit line top of 120 with height
    // 16 is accepted anywhere in [120, 136), and max(1, …) still accepts a zero-height line's
    // exact top.
    if (hit.LineTop < lineTop || hit.LineTop >= lineTop + std::max(1, hit.LineHeight)) return;
    char ch = 0;
    htmldoc::TSectionBase* section = nullptr;
    // The clicked character must itself be a word character, so a click on a space selects
    // nothing.
    if (!root_.CharAtPosition(caret, ch, section) || !IsWordChar(ch)) return;
    // Growth stops at a section boundary, so text in neighbouring sections never joins the word.
    auto isWord = [&](int position) {
        char c = 0;
        htmldoc::TSectionBase* s = nullptr;
        return root_.CharAtPosition(position, c, s) && s == section && IsWordChar(c);
    };
    // End is exclusive and start inclusive: a click at 12 inside a word spanning 10..14 gives the
    // selection 10..15.
    int end = caret + 1;
    while (isWord(end))
        ++end;
    int start = caret;
    while (start > 0 && isWord(start - 1))
        --start;
    root_.SelectionStart = start;
    root_.SelectionEnd = end;
    panel_->update();
}

// ---- keys

void TDocViewer::keyPressEvent(QKeyEvent* event) {
    Guarded([&] {
        int key = event->key();
        if (OnKeyDown) OnKeyDown(*this, key, event->modifiers());
        const QString text = event->text();
        // Only single-character text below 256 reaches OnKeyPress, narrowed to one char.
        if (OnKeyPress && text.size() == 1 && text[0].unicode() < 256) {
            char c = static_cast<char>(text[0].unicode());
            OnKeyPress(*this, c);
        }
        // Keys the viewer has no use for go on to the windows around it.
        if (!KeyScroll(key)) event->ignore();
    });
}

void TDocViewer::wheelEvent(QWheelEvent* event) {
    // The wheel turns the vertical bar, as over the bar itself.
    if (vBar_->isVisible())
        QCoreApplication::sendEvent(vBar_, event);
    else
        event->ignore();
}

void TDocViewer::keyReleaseEvent(QKeyEvent* event) {
    Guarded([&] {
        int key = event->key();
        if (OnKeyUp) OnKeyUp(*this, key, event->modifiers());
    });
}

// The result tells keyPressEvent whether the key was used; vertical keys compute a wanted top that
// is clamped below, and horizontal keys move the horizontal position directly.
bool TDocViewer::KeyScroll(int key) {
    const int position = VScrollPos();
    int wanted = position;
    switch (key) {
        case Qt::Key_PageUp:
            wanted = position - vBar_->LargeChange;
            break;
        case Qt::Key_PageDown:
            wanted = position + vBar_->LargeChange;
            break;
        case Qt::Key_End:
            // End asks for the full document height and relies on the clamp to stop at the last
            // full view.
            wanted = documentHeight_;
            break;
        case Qt::Key_Home:
            wanted = 0;
            break;
        case Qt::Key_Up:
            wanted = position - vBar_->SmallChange;
            break;
        case Qt::Key_Down:
            wanted = position + vBar_->SmallChange;
            break;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int step = key == Qt::Key_Left ? -hBar_->singleStep() : hBar_->singleStep();
            SetHScrollPos(hScroll_ + step);
            panel_->update();
            return true;
        }
        default:
            return false;
    }
    const int y = ClampViewTop(wanted, documentHeight_, SurfaceHeight());
    // The second argument is true only when the move is exactly one SmallChange, which is an
    // unclamped arrow step.
    if (y != position) MoveViewTop(y, std::abs(y - position) == vBar_->SmallChange);
    return true;
}

// ---- links

void TDocViewer::FollowLink() {
    // The handler may claim the click and stop the viewer's own navigation.
    if (OnHotSpotClick) {
        bool handled = false;
        OnHotSpotClick(*this, hotSpotUrl_, handled);
        if (handled) return;
    }
    // The position is captured before any scrolling or loading, so history records where the
    // reader was.
    const PositionMemo memo = Position();
    const std::string url = hotSpotUrl_;
    // An in-page anchor adds history only if the anchor exists.
    if (!url.empty() && url[0] == '#') {
        if (ShowAnchor(url)) AddHistory(currentFile_, title_, currentKind_, memo);
        return;
    }
    std::string name = url;
    std::string destination;
    // "page.htm#part" splits into the name "page.htm" and the destination "#part".
    if (const auto hash = name.find('#'); hash != std::string::npos) {
        destination = name.substr(hash);
        name.erase(hash);
    }
    name = ExpandName(name);
    // The extension is upper-cased and cut to 5 characters, so ".html" and ".HTMLX" both compare
    // as ".HTML"; other extensions are not acted on.
    const std::string extension = UpperCased(ExtensionOf(name)).substr(0, 5);
    if (extension == ".HTM" || extension == ".HTML") {
        // A link to the file already shown only scrolls to the anchor and records history.
        if (name != currentFile_)
            LoadDocument(name + destination);
        else if (ShowAnchor(destination))
            AddHistory(currentFile_, title_, ldHtml, memo);
    } else if (extension == ".BMP" || extension == ".GIF" || extension == ".JPG" ||
               extension == ".JPEG" || extension == ".PNG") {
        LoadImageDocument(name);
    }
}

std::string TDocViewer::ExpandName(const std::string& name) {
    const std::string result =
        htmldoc::ExpandServerRootPath(htmldoc::TrimBlanks(name), serverRoot_);
    // After trimming and server-root expansion, a name starting with '/' is made a full path.
    if (!result.empty() && result[0] == '/') return FullPathOf(result);
    // Windows names (a drive letter, a share, a backslash) and names relative to the current
    // folder (base "DosPath") stay as they are.
    if ((result.size() >= 2 && result[1] == ':') || (!result.empty() && result[0] == '\\') ||
        UpperCased(base_) == "DOSPATH")
        return result;
    // Names are relative to the base's folder, or to the folder of the file shown.
    const std::string prefix =
        base_.empty() ? FolderOf(currentFile_) : FolderOf(htmldoc::UrlToFilePath(base_));
    return FullPathOf(prefix + result);
}

bool TDocViewer::ShowAnchor(std::string_view name) {
    if (name.empty()) return false;
    // The leading '#' is optional, and names are matched upper-cased, so matching ignores case.
    if (name[0] == '#') name.remove_prefix(1);
    const htmldoc::TSectionBase* section = root_.NameList.Find(UpperCased(name));
    if (!section) return false;
    ScrollTo(section->TopY);
    SetHScrollPos(0);
    return true;
}

// ---- history

void TDocViewer::AddHistory(const std::string& previousName, const std::string& previousTitle,
                            int previousKind, PositionMemo previousMemo) {
    // History is off when the maximum is below 1, and nothing is recorded while no file is shown.
    if (historyMaxCount_ < 1 || currentFile_.empty()) return;
    const PositionMemo now = Position();
    // Nothing is recorded when the file, kind and position are all unchanged.
    if (previousName == currentFile_ && previousKind == currentKind_ && previousMemo == now) return;
    // The current entry is updated with the page being left and the forward entries before it are
    // dropped: [C, B, A] at index 1 becomes [B', A], then [New, B', A].
    if (!history_.empty() && !previousName.empty()) {
        const auto index = static_cast<std::size_t>(
            std::clamp(historyIndex_, 0, static_cast<int>(history_.size()) - 1));
        history_[index] = {previousName, previousTitle, {previousMemo, previousKind}};
        history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    historyIndex_ = 0;
    history_.insert(history_.begin(), HistoryEntry{currentFile_, title_, {now, currentKind_}});
    // When the list is too long, the oldest entries at the end are cut off.
    if (history_.size() > static_cast<std::size_t>(historyMaxCount_))
        history_.resize(static_cast<std::size_t>(historyMaxCount_));
    if (OnHistoryChange) OnHistoryChange(*this);
}

void TDocViewer::ClearHistory() {
    const bool hadEntries = !history_.empty();
    history_.clear();
    historyIndex_ = 0;
    if (hadEntries && OnHistoryChange) OnHistoryChange(*this);
}

void TDocViewer::SetHistoryMaxCount(int count) {
    // A negative count is ignored, and any shrink clears the whole history rather than trimming
    // it.
    if (count == historyMaxCount_ || count < 0) return;
    if (count < historyMaxCount_) ClearHistory();
    historyMaxCount_ = count;
}

// ---- selection and find

int TDocViewer::SelLength() {
    return root_.CountSelectedText();
}

void TDocViewer::SetSelLength(int length) {
    // Only zero is accepted, and it collapses the selection to its start.
    if (length != 0) return;
    root_.SelectionEnd = root_.SelectionStart;
    panel_->update();
}

std::string TDocViewer::SelectedText() {
    return root_.SelectedText();
}

void TDocViewer::SetNoSelect(bool on) {
    if (on == noSelect_) return;
    noSelect_ = on;
    // Turning selection off also clears the selection to -1; turning it back on leaves no
    // selection.
    if (on) {
        root_.SelectionStart = -1;
        root_.SelectionEnd = -1;
        panel_->update();
    }
}

bool TDocViewer::SearchText(const std::string& text, bool matchCase) {
    if (text.empty()) return false;
    // The search text is limited to 255 bytes, and searching starts at the caret, which moves to
    // the end of each match so repeated calls find the next one.
    const std::string wanted = text.substr(0, 255);
    const int found = root_.SearchFrom(caret_, wanted, matchCase);
    if (found < 0) return false;
    root_.SelectionStart = found;
    root_.SelectionEnd = found + static_cast<int>(wanted.size());
    caret_ = root_.SelectionEnd;
    int x = 0;
    int y = 0;
    if (root_.PointOfPosition(screenCanvas_, found, x, y)) {
        const int position = VScrollPos();
        // The view moves only when the match is outside the visible band less 20 pixels, and then
        // centres it: with top 1000, height 400 and y 1500, the new top is 1300.
        if (y < position || y > position + height() - 20) SetVScrollPos(y - height() / 2);
    }
    panel_->update();
    return true;
}

// ---- form submission, focused controls and refresh requests

void TDocViewer::FormSubmitRequest(const std::string& action, const std::string& target,
                                   const std::string& encType, const std::string& method,
                                   std::vector<std::string> results) {
    // Without a handler, a submission is dropped at once.
    if (!OnFormSubmit) return;
    // One submission waits at a time: a second one before delivery replaces the first.
    const bool queued = pendingSubmit_.has_value();
    pendingSubmit_ =
        PendingSubmit{action, target, encType, method, std::move(results), holds_->Take()};
    // Only the first request queues a delivery; later requests overwrite the pending one and are
    // taken by that same delivery, which runs after the current event returns.
    if (!queued)
        QMetaObject::invokeMethod(
            this, [this] { Guarded([&] { DeliverFormSubmit(); }); }, Qt::QueuedConnection);
}

void TDocViewer::DeliverFormSubmit() {
    if (!pendingSubmit_) return;
    // The pending submission is taken out before the handler runs, so a handler that submits again
    // starts a new delivery.
    PendingSubmit submit = std::move(*pendingSubmit_);
    pendingSubmit_.reset();  // its hold goes with submit, once the owner has returned
    if (OnFormSubmit)
        OnFormSubmit(*this, submit.Action, submit.Target, submit.EncType, submit.Method,
                     std::move(submit.Results));
}

void TDocViewer::FormControlEntered(int documentY) {
    const int position = VScrollPos();
    // The same visible band as SearchText is used: a control inside it causes no scrolling.
    if (position <= documentY && documentY <= position + height() - 20) return;
    SetVScrollPos(documentY - height() / 2);
    panel_->update();
}

void TDocViewer::MetaEvent(const std::string& httpEquiv, const std::string& name,
                           const std::string& content) {
    if (OnMeta) OnMeta(*this, httpEquiv, name, content);
    // Refresh data is read only when a refresh handler exists, and a later refresh request
    // replaces an earlier one.
    if (!OnMetaRefresh) return;
    if (auto refresh = ReadMetaRefresh(httpEquiv, content)) {
        refreshUrl_ = std::move(refresh->Url);
        refreshDelay_ = refresh->Delay;
    }
}

}  // namespace viewer
