#pragma once

namespace zentrova::ui {
// Registers the window's compiled-in files (agreement text, icon). A static library's
// resources are not registered by themselves; safe to call more than once.
void EnsureResources();
}  // namespace zentrova::ui
