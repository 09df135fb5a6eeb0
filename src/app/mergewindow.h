#pragma once
// The merge window as the program starts it for `varnoque --merge LOCAL BASE REMOTE --output
// MERGED` (git mergetool's command): the window alone, until it closes.

#include "app/comparecommand.h"

#include <functional>

class TDesktopUserInterface;
class TfrmMerge;

// Shows the merge window and runs the event loop until it closes; the process's exit status (0
// only when MERGED was saved without a conflict left). `shown` runs once the window is shown.
int RunMergeWindow(TDesktopUserInterface& ui, const TMergeWindowArguments& arguments,
                   const std::function<void(TfrmMerge&)>& shown = {});
