// Paths as text: the parts of a path, and the backslashes that end or
// double in one. Nothing here asks the file system.
#pragma once

#include "util/text.h"

namespace zelkor {

// File-name part of a path (after the last backslash, slash or drive colon).
Text FileNamePart(const Text& path);
// File-name part cut before its first "." (".exe" gives the empty text).
Text BaseNameOfFileName(const Text& fileName);
// File-name part up to its first "."; a name starting with "." gives "".
Text FileBaseName(const Text& path);
// The folder with one backslash appended unless it ends in one ("\\" for "").
Text WithTrailingBackslash(const Text& folder);
// The folder part of a path with its final separator ("C:\a\" for
// "C:\a\*.tmp"); empty when the path names no folder.
Text FileFolderPart(const Text& path);

// Whether a byte opens a double-byte character in the system's code page.
using LeadByteTest = bool (*)(unsigned char);
bool NoLeadBytes(unsigned char);

// A backslash counts as a separator only when the byte before it does not
// open a double-byte character.
Text SetTrailingBackslash(const Text& path, bool add, LeadByteTest isLeadByte);
Text StripTrailingBackslash(const Text& path, LeadByteTest isLeadByte);
// Removes doubled backslashes inside a path or a delimited list of paths;
// a leading pair, a pair after a list delimiter and a pair that ends the
// text stay.
Text CollapseBackslashes(const Text& path, bool stripTrailing, LeadByteTest isLeadByte);

// Windows layer: the same in the system's code page.
bool IsSystemLeadByte(unsigned char byte);
Text SetTrailingBackslash(const Text& path, bool add);
Text StripTrailingBackslash(const Text& path);
Text CollapseBackslashes(const Text& path, bool stripTrailing);

} // namespace zelkor
