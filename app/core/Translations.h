#pragma once

class QCoreApplication;
class QString;

namespace Translations {
// Loads the program's texts and Qt's own in the user's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), found
// beside the program in the build tree or under share/orvane/translations when installed. English, the
// language of the source, needs nothing; a language without a translation stays English. Call once, right
// after the application object is made and before any window.
void Install(QCoreApplication& application);

// The program's translations of `language` ("de"), for a test that forces one: false when none is found.
bool InstallLanguage(QCoreApplication& application, const QString& language);

// Where the program looks for its .qm files, the first existing one first.
QString Folder();
} // namespace Translations
