#pragma once

class QCoreApplication;

namespace platform {

// Installs Qt's own Russian texts (the toolkit's dialogs and the web
// engine's context menu) into `app`, so that they speak the window's
// language. The files come with Qt's translations; a missing one leaves
// those texts in English.
void InstallQtTranslations(QCoreApplication& app);

}  // namespace platform
