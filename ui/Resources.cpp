#include "Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitZentrovaResources() {
    Q_INIT_RESOURCE(zentrova);
}

namespace zentrova::ui {
void EnsureResources() {
    static const bool done = (InitZentrovaResources(), true);
    (void)done;
}
}  // namespace zentrova::ui
