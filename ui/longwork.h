// Long work of the core run off the event loop's thread. The window keeps repainting and resizing while
// it runs but takes no other input; work that lasts longer than half a second shows one window-modal
// progress dialog with a Cancel button. The call returns when the work has ended, so the operation that
// started it reads as straight code: gather the inputs, run the work on values, show the result.
#pragma once

#include <QString>
#include <functional>

#include "core/parallel_reads.h"

class QWidget;
class QProgressDialog;

namespace longwork {

// How long work runs before the progress dialog appears.
inline constexpr int ShowAfterMs = 500;
// How long run() waits for the work without an event loop: well under the 100 ms a window may stall.
inline constexpr int QuickWaitMs = 20;

struct Texts {
    QString title;   // the dialog's title
    QString label;   // what is being done
    QString count;   // "%1 of %2" with a known total, "%1" without one (a listing); empty: no count
    QString cancel;  // the Cancel button's caption
    QString stopping;  // shown after Cancel, while the items in hand finish
};

// Runs work(control) on a thread of its own and returns when it has ended; true when it ran to its end,
// false when it was cancelled. The control's progress callback feeds the dialog; its cancel flag is set
// by Cancel, Escape or the dialog's close button. While it runs, input events for every window but the
// progress dialog are dropped, and the window cannot be closed. work must not touch widgets or any
// data the window paints from: it works on its own values, which the caller takes over afterwards.
bool run(QWidget* window, const Texts& texts, const std::function<void(const kavelora::WorkControl&)>& work);

// Called with the progress dialog each time one appears (the tests press its Cancel button there).
void setOnDialogShown(std::function<void(QProgressDialog*)> hook);

}  // namespace longwork
