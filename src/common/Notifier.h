#pragma once

#include <string>

#include "common/Phrase.h"

namespace ostra {

// Everything the core tells the user goes through here; the core never shows anything itself.
// The GUI answers with message boxes, the command-line tool with stderr, tests with a record.
class Notifier {
  public:
    virtual ~Notifier() = default;
    // A modal message with one OK button; returns when the user has seen it.
    virtual void Show(const std::string& text) = 0;
    // A message that names a file: text followed directly by path. The two are handed over
    // apart because they are not in one encoding: text may come from config.ini in the
    // recorder's 8-bit code page, while a path (and anything after it) is always UTF-8.
    virtual void ShowWithPath(const std::string& text, const std::string& path) {
        Show(text + path);
    }
    // The same with the reason on a line of its own after the path: the program's words, which
    // the window says in the user's language.
    virtual void ShowWithPathAndReason(const std::string& text, const std::string& path,
                                       const Phrase& reason) {
        ShowWithPath(text, path + "\n" + reason.English());
    }
    // The one question: Yes/No with the warning icon. True for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
};

}  // namespace ostra
