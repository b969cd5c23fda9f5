// The package's language table from a file a translator edits: one section
// per language, "[French]", followed by "key=value" lines.
#pragma once

#include <string>

#include "code_page.h"

namespace zelkor {

// Builds the table from the text of a language file. A file that is UTF-8
// is stored in the code page; any other file is stored byte for byte, as
// already being in the code page of the systems that show it. False with a
// message that names the line for anything the stub would misread.
bool ParseLanguageFile(const std::string& text, std::string* table, std::string* error,
                       unsigned codePage = kDefaultCodePage);

// --title: the window title ("s0") of every language that does not set
// one, and the English texts that name the product ("s2", "s11") with
// TITLE in place of the stub's own name, where not translated. A table
// without languages gets one English item, which every system then uses.
// `title` is in the code page already.
bool ApplyTitle(const std::string& title, std::string* table, std::string* error);

bool ReadLanguageFile(const std::string& path, std::string* table, std::string* error,
                      unsigned codePage = kDefaultCodePage);

} // namespace zelkor
