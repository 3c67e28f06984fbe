// The window layer's test seams, one place each. The product never sets them.
#pragma once

#include <functional>

class CWnd;

// Runs when a modal run starts (the window is shown and its loop is about to run). The hook may post or send
// messages, send input, or end the run at once with EndDialog. Returns the previous hook; an empty hook removes it.
using ModalRunHook = std::function<void(CWnd &window)>;
ModalRunHook SetModalRunHook(ModalRunHook hook);

// What AfxOleInit reports; the default is success. Returns the previous setting.
bool SetOleInitResultForTesting(bool succeeds);
