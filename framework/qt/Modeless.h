#pragma once

// Private to the layer, for tests and benchmarks: a dialog shown without a modal run, so that the
// caller reaches it between events, as a test shows one of the toolkit's own widgets.

#include "framework/Dialog.h"

namespace qtport {

// Makes the dialog's window over its parent, if it has one, runs OnInitDialog and shows it, as
// DoModal does short of the run; EndDialog hides it, DestroyWindow ends it. FALSE when its template is
// missing.
BOOL ShowModeless(CDialog& dlg);

}  // namespace qtport
