#pragma once

namespace qd {

// window.__QUENDERBY__ for the desktop window: injected as a user script at document start, so
// it exists before the page's own script runs.
extern const char* const kDesktopBridgeScript;

}  // namespace qd
