#pragma once

namespace qd {

// window.__QUENDERBY__ for a page served to a browser: the command channel over fetch and the
// back-end events over server-sent events. Platform dialogs do not exist in a browser tab.
extern const char* const kServeBridgeScript;

}  // namespace qd
