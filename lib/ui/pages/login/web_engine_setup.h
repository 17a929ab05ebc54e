#pragma once

// Settings the web view's browser processes read once, when the first web profile of
// the process is made: the Chromium sandbox goes off only for a process that runs as
// root, where Chromium refuses to start with it.

namespace client {

// Call before the first web profile or web view is made; later calls do nothing.
void prepareWebEngine();

}  // namespace client
